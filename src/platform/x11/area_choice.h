#pragma once
// A rectangle of the screen chosen by dragging the pointer over it: a cross
// pointer over the live screen, an outline round the rectangle so far, Escape
// or the right button to give up.

#include "display/display.h"
#include "x11/connection.h"

namespace x11 {

// Blocks until the user has let go or given up; paintPump runs while it
// waits so that our own windows keep painting.
display::AreaChoice ChooseArea(Connection& connection, const std::function<void()>& paintPump,
                               display::RECT& out);

}  // namespace x11
