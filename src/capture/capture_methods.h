#pragma once
// The main window's capture methods: the whole screen, a form, a form's
// client area, the foreground window. Each returns a new picture object
// (empty when the copy could not be made) and leaves the view alone.

#include "ole/picture.h"
#include "runtime/form.h"

namespace tarnvel {

ole::PictureRef CaptureScreen();
ole::PictureRef CaptureForm(runtime::Form& window);
ole::PictureRef CaptureClient(runtime::Form& window);
ole::PictureRef CaptureActiveWindow();

}  // namespace tarnvel
