#pragma once
// A sizing border for a form that has no title bar. Window managers often
// give such a window no frame at all (openbox draws none for an undecorated
// tool window), and none is there without a window manager: the form then
// gets a thin ring along the edges of its client area that the user drags on
// every side and corner. A press on it hands the resize to the window manager
// (its own interactive resize, _NET_WM_MOVERESIZE) and, where there is none,
// resizes the window itself; each new size raises the form's Resize.
//
// The ring is drawn in the client area, on top of the controls, so it is part
// of what a colour-key shape is made from and stays opaque to the mouse.

#include <cstdint>

namespace runtime {

class Form;

// Idempotent; the ring lives as long as the form. Its thickness is given for
// 96 DPI and grows with the display's DPI.
void AddSizingBorder(Form& form, int32_t pixels = 4);

}  // namespace runtime
