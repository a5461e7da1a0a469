#include "print/print_picture_to_fit_page.h"

#include <cstdint>
#include <string>
#include <utility>

#include "numbers/runtime_error.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

constexpr int32_t kErrorNoPicture = 91;

platform::RuntimeError NotPrinted(int32_t number, std::string cause) {
    return platform::RuntimeError::Telling(number, "The picture could not be printed.").WithCause(std::move(cause));
}

double Divide(double dividend, double divisor, const char* cause) {
    if (divisor == 0) throw NotPrinted(platform::RuntimeError::DivisionByZero().Number(), cause);
    return dividend / divisor;
}

}  // namespace

void PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic) {
    if (!pic) throw NotPrinted(kErrorNoPicture, "There is no picture.");
    const int32_t pictureWidth = pic->Width();
    const int32_t pictureHeight = pic->Height();

    // The orientation first: the printable area read below is that of the page just chosen.
    prn.SetOrientation(pictureHeight >= pictureWidth ? runtime::PrinterPortrait : runtime::PrinterLandscape);

    // An empty view has nothing to fit; a blank page would help no one.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        throw NotPrinted(runtime::ErrorInvalidPicture, "The picture has no width or height.");
    const double pictureRatio = Divide(pictureWidth, pictureHeight, "The picture has no height.");

    // Both sides in HIMETRIC, so their ratio is the page's shape whatever the printer's scale.
    const double printableWidth = prn.ScaleX(prn.ScaleWidth(), prn.ScaleMode(), runtime::ScaleHimetric);
    const double printableHeight = prn.ScaleY(prn.ScaleHeight(), prn.ScaleMode(), runtime::ScaleHimetric);
    const double pageRatio = Divide(printableWidth, printableHeight, "The printer gives no printable area.");

    // A picture wider in proportion than the page fills its width, a taller one
    // its height; equal ratios fill the width (and so the height too).
    double printedWidth = 0;
    double printedHeight = 0;
    if (pictureRatio >= pageRatio) {
        printedWidth = prn.ScaleX(static_cast<float>(printableWidth), runtime::ScaleHimetric, prn.ScaleMode());
        printedHeight = prn.ScaleY(static_cast<float>(printableWidth / pictureRatio), runtime::ScaleHimetric,
                                   prn.ScaleMode());
    } else {
        printedHeight = prn.ScaleY(static_cast<float>(printableHeight), runtime::ScaleHimetric, prn.ScaleMode());
        printedWidth = prn.ScaleX(static_cast<float>(printableHeight * pictureRatio), runtime::ScaleHimetric,
                                  prn.ScaleMode());
    }

    // The job is the given printer's on every way out: a page that could not
    // be painted is dropped, never left open for the next print to add to.
    try {
        prn.PaintPicture(pic, 0, 0, static_cast<float>(printedWidth), static_cast<float>(printedHeight));
    } catch (...) {
        prn.KillDoc();
        throw;
    }
    // A job the print system refused raises here, and the command says so.
    prn.EndDoc();
}

}  // namespace tarnvel
