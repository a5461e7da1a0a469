#pragma once
// The main window's capture methods: the whole screen, a form, a form's
// client area, the foreground window. Each returns a new picture object
// (empty when the copy could not be made); only CaptureScreen touches the view.

#include "ole/picture.h"
#include "runtime/form.h"
#include "view/image_view.h"

namespace tarnvel {

// Also places pictureView at 240, 600 at the screen's size, shows it, gives it a
// border when borderChecked (an unchecked border leaves it as it is) and
// records GrabWidth and GrabHeight.
ole::PictureRef CaptureScreen(ImageView& view, bool borderChecked);
ole::PictureRef CaptureForm(runtime::Form& window);
ole::PictureRef CaptureClient(runtime::Form& window);
ole::PictureRef CaptureActiveWindow();

}  // namespace tarnvel
