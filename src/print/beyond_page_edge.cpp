#include "print/beyond_page_edge.h"

#include <string>

#include "runtime/message_box.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

// The picture's HIMETRIC size is rounded to whole units (0.01 mm), and the
// printable area comes through single precision: a picture reaching less than
// that past the edge loses nothing that could show.
constexpr double kSlackHimetric = 1;

std::string BeyondPageEdgeMessage(BeyondPageEdge edges) {
    std::string text;
    if (edges.right && edges.bottom) {
        text = "The picture is larger than the page: the parts beyond the page's right and bottom edges were not "
               "printed.";
    } else if (edges.right) {
        text = "The picture is wider than the page: the part beyond the page's right edge was not printed.";
    } else {
        text = "The picture is taller than the page: the part beyond the page's bottom edge was not printed.";
    }
    return text + "\nPrint (page size) fits the whole picture on the page.";
}

}  // namespace

BeyondPageEdge PartsBeyondPage(runtime::PrinterObject& printer, const ole::PictureRef& picture) {
    if (!picture) return {};
    const int16_t mode = printer.ScaleMode();
    const double printableWidth = printer.ScaleX(printer.ScaleWidth(), mode, runtime::ScaleHimetric);
    const double printableHeight = printer.ScaleY(printer.ScaleHeight(), mode, runtime::ScaleHimetric);
    return {.right = picture->Width() > printableWidth + kSlackHimetric,
            .bottom = picture->Height() > printableHeight + kSlackHimetric};
}

void ShowBeyondPageEdge(BeyondPageEdge edges) {
    runtime::MsgBox(BeyondPageEdgeMessage(edges), runtime::MsgExclamation);
}

}  // namespace tarnvel
