#include "runtime/print_on_bitmap.h"

#include <QCoreApplication>

#include <optional>

#include "runtime/detail/printed_line.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

namespace {

// The last line printed, kept so that the same line printed again (every
// grab's stamp) is not laid out anew.
std::optional<detail::PrintedLine>& KeptLine() {
    static std::optional<detail::PrintedLine> line;
    return line;
}

// Its font belongs to the toolkit: the line goes with it.
void DropKeptLine() { KeptLine().reset(); }

const detail::PrintedLine& LineFor(const Font& font, const std::string& text) {
    std::optional<detail::PrintedLine>& line = KeptLine();
    const double twipsPerPixelY = detail::TwipsPerPixelY();
    if (line && line->Matches(font, twipsPerPixelY, text)) {
        line->PrintedAgain();
        return *line;
    }
    if (!line) qAddPostRoutine(DropKeptLine);
    line.emplace(font, twipsPerPixelY, text);
    return *line;
}

}  // namespace

bool PrintOnBitmap(gdi::HBITMAP bitmap, int32_t x, int32_t y, const std::string& text, const Font& font,
                   Color colour) {
    if (text.empty()) return true;
    const detail::PrintedLine& line = LineFor(font, text);
    const QColor pen = detail::ToQColor(colour);
    gdi::PixelBuffer pixels;
    if (!gdi::GetBitmapAreaForWriting(bitmap, line.Area(x, y, pen), pixels)) return false;
    if (pixels.format != gdi::PixelFormat::Bgrx32) return false;
    line.Write(pixels, x, y, pen);
    return true;
}

}  // namespace runtime
