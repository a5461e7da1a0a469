#pragma once
// "Print": the picture at its own physical size at the top-left of the
// printable area, one page.

#include "ole/picture.h"
#include "print/beyond_page_edge.h"
#include "runtime/printer.h"

namespace tarnvel {

// Paints the picture at (0, 0) without a size, then ends the printer's job. A
// failure of the painting drops that job (KillDoc) and raises. The page keeps
// what fits; the result says which of its edges cut the rest off.
BeyondPageEdge PrintPictureAtOrigin(runtime::PrinterObject& printer, const ole::PictureRef& picture);

}  // namespace tarnvel
