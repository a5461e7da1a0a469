#include "view/image_drag.h"

#include "numbers/numbers.h"

namespace tarnvel {

void ViewDrag::Press(float x, float y) {
    ViewDragStartX = platform::ToInt32(x);
    ViewDragStartY = platform::ToInt32(y);
    ViewDragActive = true;
}

void ViewDrag::Move(runtime::PictureBox& pictureView, TipsPanel& tips, float x, float y) {
    if (ViewDragActive) {
        // x and y move with the box, so the grabbed point stays under the pointer.
        pictureView.SetLeft(platform::ToSingle(double(pictureView.Left()) + x - ViewDragStartX));
        pictureView.SetTop(platform::ToSingle(double(pictureView.Top()) + y - ViewDragStartY));
    }
    tips.Hide();
}

void ViewDrag::Release() { ViewDragActive = false; }

}  // namespace tarnvel
