#include "print/print_picture_to_fit_page.h"

#include <cstdint>

#include "numbers/runtime_error.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

platform::RuntimeError NoPicture() { return {91, "Tarnvel", "Object variable or With block variable not set"}; }
platform::RuntimeError InvalidPicture() { return {runtime::ErrorInvalidPicture, "Tarnvel", "Invalid picture"}; }

double Divide(double dividend, double divisor) {
    if (divisor == 0) throw platform::RuntimeError::DivisionByZero();
    return dividend / divisor;
}

}  // namespace

void PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic) {
    if (!pic) throw NoPicture();
    const int32_t pictureWidth = pic->Width();
    const int32_t pictureHeight = pic->Height();

    // 1. The orientation first: the page sizes below are those of the page just chosen.
    prn.SetOrientation(pictureHeight >= pictureWidth ? runtime::PrinterPortrait : runtime::PrinterLandscape);

    // 2. An empty view has nothing to fit; a blank page would help no one.
    if (pictureWidth <= 0 || pictureHeight <= 0) throw InvalidPicture();
    const double pictureRatio = Divide(pictureWidth, pictureHeight);

    // 3. The printable area in HIMETRIC.
    const double printableWidth = prn.ScaleX(prn.ScaleWidth(), prn.ScaleMode(), runtime::ScaleHimetric);
    const double printableHeight = prn.ScaleY(prn.ScaleHeight(), prn.ScaleMode(), runtime::ScaleHimetric);

    // 4.
    const double pageRatio = Divide(printableWidth, printableHeight);

    // 5. Equal ratios fill the width (and so the height too).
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

    // 6. to 8. A failure here reaches the command, which says so: a page
    // that was not printed is not reported as printed.
    prn.PaintPicture(pic, 0, 0, static_cast<float>(printedWidth), static_cast<float>(printedHeight));
    runtime::Printer().EndDoc();
}

}  // namespace tarnvel
