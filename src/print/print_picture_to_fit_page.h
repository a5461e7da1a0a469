#pragma once
// "Print (page size)": the picture scaled to the printable width or height
// with its proportions kept, on a page turned to suit it.

#include "ole/picture.h"
#include "runtime/printer.h"

namespace tarnvel {

// Turns prn's page (portrait for a tall or square picture, landscape for a
// wide one), fits the picture to the printable area and paints it at (0, 0);
// then ends prn's job. Every failure raises: before the painting (no printer,
// no picture, a picture with no width or height) nothing is printed; a
// painting that fails drops prn's job (KillDoc); a job the print system
// refuses raises from EndDoc.
void PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic);

}  // namespace tarnvel
