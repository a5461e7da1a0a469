#include "print/print_picture_at_origin.h"

namespace tarnvel {

BeyondPageEdge PrintPictureAtOrigin(runtime::PrinterObject& printer, const ole::PictureRef& picture) {
    // Measured before the job opens: a printer that cannot tell its page leaves no job behind.
    const BeyondPageEdge beyond = PartsBeyondPage(printer, picture);
    printer.PaintPicture(picture, 0, 0);
    runtime::Printer().EndDoc();
    return beyond;
}

}  // namespace tarnvel
