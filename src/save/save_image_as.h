#pragma once
// The Save As command: the view's image to a BMP, JPEG or PNG file of the
// user's choosing. The dialog opens in the folder of the last save.

#include "display/display.h"
#include "runtime/picture_box.h"

namespace tarnvel {

// pictureView is the view; owner the main window, owner of the dialog.
void SaveImageAs(runtime::PictureBox& pictureView, display::HWND owner);

}  // namespace tarnvel
