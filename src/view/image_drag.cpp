#include "view/image_drag.h"

#include "numbers/numbers.h"

namespace tarnvel {

void ViewDrag::pic1_MouseDown(float x, float y) {
    ViewDragStartX = platform::ToInt32(x);
    ViewDragStartY = platform::ToInt32(y);
    ViewDragActive = true;
}

void ViewDrag::pic1_MouseMove(runtime::PictureBox& pic1, TipsPanel& tips, float x, float y) {
    if (ViewDragActive) {
        // x and y move with the box, so the grabbed point stays under the pointer.
        pic1.SetLeft(platform::ToSingle(double(pic1.Left()) + x - ViewDragStartX));
        pic1.SetTop(platform::ToSingle(double(pic1.Top()) + y - ViewDragStartY));
    }
    tips.Hide();
}

void ViewDrag::pic1_MouseUp() { ViewDragActive = false; }

}  // namespace tarnvel
