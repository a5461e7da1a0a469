#pragma once
// The border toggle (showBorderItem): pictureView has a border exactly when the item is checked.

#include "runtime/menu.h"
#include "view/image_view.h"

namespace tarnvel {

void ToggleBorder(ImageView& view, runtime::MenuItem& showBorderItem);

}  // namespace tarnvel
