#pragma once
// The pointer's picture as the server shows it, from the XFixes extension.

#include "display/display.h"
#include "x11/connection.h"

namespace x11 {

// Whether the server offers the pointer's picture (XFixes 1.0 or later).
bool HasCursorImage(const Connection& connection);
// The picture and where its top-left lies on the root; false when the server gives none.
bool ReadCursorImage(const Connection& connection, display::CURSORIMAGE& out);

}  // namespace x11
