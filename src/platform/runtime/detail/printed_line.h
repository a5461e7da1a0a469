#pragma once
// A line of text as PictureBox::Print writes it, laid out once. Print draws
// without antialiasing, so the line's ink is whole pixels in the pen's
// colour: printing the same line again sets those pixels, with no new
// shaping and no painter. Where the ink is not so (a colour font, say), the
// line is drawn through the painter each time instead.

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "runtime/font.h"

namespace runtime::detail {

class PrintedLine {
public:
    // The font as the box holds it, at the given twips per pixel (the printing size follows it).
    PrintedLine(const Font& font, double twipsPerPixelY, const std::string& text);

    bool Matches(const Font& font, double twipsPerPixelY, const std::string& text) const;
    // A line printed again is worth the finding of its ink; one printed once is
    // drawn through the painter.
    void PrintedAgain();
    int Height() const { return height_; }

    // Writes the line with the top of its text at (x, y) in colour, within
    // the rows from a line's height above it to a line's height below it (the
    // clip Print has always had) and the buffer; nothing outside Area.
    gdi::PixelRect Area(int32_t x, int32_t y, const QColor& colour) const;
    void Write(const gdi::PixelBuffer& pixels, int32_t x, int32_t y, const QColor& colour) const;

private:
    struct InkRun {
        int32_t row;  // from the top of the rows Print may write
        int32_t first, end;  // columns from x
    };

    // The rows Print may write: from a line's height above the line to a line's height below it.
    int BandRows() const { return 3 * height_ + 1; }
    void TakeInk();
    bool CanSetInk(const QColor& colour) const { return inkIsWholePixels_ && colour.alpha() == 255; }

    Font font_;
    double twipsPerPixelY_;
    std::string text_;
    QFont printingFont_;
    QString shownText_;
    int height_ = 0;
    int ascent_ = 0;
    bool inkTaken_ = false;
    bool inkIsWholePixels_ = false;
    std::vector<InkRun> ink_;
    int32_t inkFirst_ = 0, inkEnd_ = 0;  // columns from x holding ink
};

}  // namespace runtime::detail
