#include "print/print_picture_at_origin.h"

namespace tarnvel {

void PrintPictureAtOrigin(runtime::PrinterObject& printer, const ole::PictureRef& picture) {
    printer.PaintPicture(picture, 0, 0);
    runtime::Printer().EndDoc();
}

}  // namespace tarnvel
