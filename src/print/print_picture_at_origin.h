#pragma once
// "Print": the picture at its own physical size at the top-left of the
// printable area, one page.

#include "ole/picture.h"
#include "runtime/printer.h"

namespace tarnvel {

// Paints the picture at (0, 0) without a size, then ends the job on the
// runtime's Printer. A failure of the painting ends it before EndDoc.
void PrintPictureAtOrigin(runtime::PrinterObject& printer, const ole::PictureRef& picture);

}  // namespace tarnvel
