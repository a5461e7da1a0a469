/*
 * Prints one line of text into a pixel buffer, faster once the same line repeats. The constructor
 * only measures the font, so a line printed once goes through QPainter. PrintedAgain makes a
 * single attempt to record the glyphs as runs of whole pixels, and Write then fills those runs
 * directly for colours that CanSetInk accepts. Area tells which pixels Write may touch, so both
 * need the same position and colour.
 */
#include "runtime/detail/printed_line.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "runtime/detail/qt_support.h"
#include "runtime/detail/surface_image.h"

namespace runtime::detail {

PrintedLine::PrintedLine(const Font& font, double twipsPerPixelY, const std::string& text)
    : font_(font),
      twipsPerPixelY_(twipsPerPixelY),
      text_(text),
      printingFont_(ToPrintingFont(font)),
      shownText_(ToQString(text)) {
    const QFontMetrics metrics(printingFont_);
    height_ = metrics.height();
    ascent_ = metrics.ascent();
}

void PrintedLine::PrintedAgain() {
    if (inkTaken_ || text_.empty()) return;
    // Set before the attempt, so a line whose ink cannot be taken is not drawn and scanned again
    // at every repeat.
    inkTaken_ = true;
    TakeInk();
}

bool PrintedLine::Matches(const Font& font, double twipsPerPixelY, const std::string& text) const {
    return font == font_ && twipsPerPixelY == twipsPerPixelY_ && text == text_;
}

// Draws the line once, white on black, with room around it; the ink is what
// turned white. Any other colour, or ink reaching the room's edge, and the
// line is left to the painter.
void PrintedLine::TakeInk() {
    const int rows = BandRows();
    // With a height_ of 16 the room is 72, so an advance of 300 needs a canvas 444 pixels wide.
    const int room = 4 * height_ + 8;  // beside the advance, for glyphs that reach out
    const int advance = QFontMetrics(printingFont_).horizontalAdvance(shownText_);
    // A line too large to keep a drawing of (a huge font) stays with the painter.
    constexpr int64_t kLargestCanvas = 4 << 20;
    if (advance < 0 || (int64_t(advance) + 2 * room) * rows > kLargestCanvas) return;
    QImage canvas(advance + 2 * room, rows, QImage::Format_RGB32);
    if (canvas.isNull()) return;
    canvas.fill(Qt::black);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.setFont(printingFont_);
        painter.setPen(Qt::white);
        // This baseline puts the text's top at row height_, leaving one line height above it. Area
        // and Write start their band at y - height_ to match.
        painter.drawText(QPointF(room, height_ + ascent_), shownText_);
    }
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    std::vector<InkRun> ink;
    int32_t first = canvas.width(), end = 0;
    for (int y = 0; y < rows; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width();) {
            if (row[x] == black) {
                ++x;
                continue;
            }
            // Returning here leaves inkIsWholePixels_ unset and discards the runs gathered so far.
            if (row[x] != white || x == 0) return;
            const int runFirst = x;
            while (x < canvas.width() && row[x] == white) ++x;
            if (x == canvas.width() || (x < canvas.width() && row[x] != black)) return;
            // Columns are stored relative to the text's origin, with the end exclusive: with a
            // room of 72, white pixels 80 to 83 become 8 to 12. Ink left of the origin gets
            // negative columns.
            ink.push_back({y, runFirst - room, x - room});
            first = std::min(first, runFirst - room);
            end = std::max(end, x - room);
        }
    }
    ink_ = std::move(ink);
    inkFirst_ = ink_.empty() ? 0 : first;
    inkEnd_ = ink_.empty() ? 0 : end;
    inkIsWholePixels_ = true;
}

gdi::PixelRect PrintedLine::Area(int32_t x, int32_t y, const QColor& colour) const {
    const int32_t top = y - height_;
    if (!CanSetInk(colour)) return {0, top, INT32_MAX, BandRows()};  // the painter may write the whole rows
    return {x + inkFirst_, top, inkEnd_ - inkFirst_, BandRows()};
}

void PrintedLine::Write(const gdi::PixelBuffer& pixels, int32_t x, int32_t y, const QColor& colour) const {
    if (text_.empty() || pixels.format != gdi::PixelFormat::Bgrx32 || !pixels.firstRow) return;
    const int32_t top = y - height_;
    const int32_t endRow = std::min<int64_t>(int64_t(top) + BandRows(), pixels.height);
    if (!CanSetInk(colour)) {
        QImage target = WrapSurfaceForWriting(pixels);
        if (target.isNull()) return;
        QPainter painter(&target);
        // Keeps the painter within the rows Area announced: with y 5 and height_ 16, top is -11
        // and the clip starts at row 0. A band wholly outside the bitmap gets height 0.
        painter.setClipRect(0, std::max(top, 0), target.width(), std::max(0, endRow - std::max(top, 0)));
        painter.setFont(printingFont_);
        painter.setPen(colour);
        painter.drawText(QPointF(x, y + ascent_), shownText_);
        return;
    }
    // B,G,R,X bytes as the painter leaves them in an RGB32 image.
    const QRgb word = colour.rgb();
    for (const InkRun& run : ink_) {
        const int64_t row = int64_t(top) + run.row;
        if (row < 0 || row >= endRow) continue;
        // The sums are 64-bit so that a far-off x cannot overflow before clipping. With x at -10,
        // a run from 8 to 12 becomes -2 to 2 and is cut to 0 to 2, two pixels.
        const int64_t first = std::max<int64_t>(int64_t(x) + run.first, 0);
        const int64_t end = std::min<int64_t>(int64_t(x) + run.end, pixels.width);
        if (first >= end) continue;
        auto* out = reinterpret_cast<QRgb*>(pixels.Row(int32_t(row))) + first;
        std::fill(out, out + (end - first), word);
    }
}

}  // namespace runtime::detail
