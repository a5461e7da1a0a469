#include "print/print_picture_at_origin.h"

namespace tarnvel {

BeyondPageEdge PrintPictureAtOrigin(runtime::PrinterObject& printer, const ole::PictureRef& picture) {
    // Measured before the job opens: a printer that cannot tell its page leaves no job behind.
    const BeyondPageEdge beyond = PartsBeyondPage(printer, picture);
    // The job is the given printer's on every way out, as for a fitted page.
    try {
        printer.PaintPicture(picture, 0, 0);
    } catch (...) {
        printer.KillDoc();
        throw;
    }
    printer.EndDoc();
    return beyond;
}

}  // namespace tarnvel
