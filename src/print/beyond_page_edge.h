#pragma once
// A picture printed at its own size from the printable area's top-left: what
// of it lies beyond the page, and the one message that says so.

#include "ole/picture.h"
#include "runtime/printer.h"

namespace tarnvel {

struct BeyondPageEdge {
    bool right = false;   // wider than the printable area
    bool bottom = false;  // taller than it
    bool Any() const { return right || bottom; }
};

// The printer's printable area in its current orientation against the
// picture's physical size. Raises as the printer does when it has none.
BeyondPageEdge PartsBeyondPage(runtime::PrinterObject& printer, const ole::PictureRef& picture);

// What was not printed, and that Print (page size) fits it, in one message
// (for edges that cut the picture: Any() is true).
void ShowBeyondPageEdge(BeyondPageEdge edges);

}  // namespace tarnvel
