#include "view/view_mouse.h"

namespace tarnvel {

ViewMouse::ViewMouse(runtime::Form& form, ImageView& view, TipsPanel tips)
    : form_(form), view_(view), tips_(tips) {}

void ViewMouse::Connect() {
    // The button and the shift state are not looked at: any button drags.
    view_.pictureView.OnMouseDown = [this](int, int, float x, float y) { drag.Press(x, y); };
    view_.pictureView.OnMouseMove = [this](int, int, float x, float y) { drag.Move(view_.pictureView, tips_, x, y); };
    view_.pictureView.OnMouseUp = [this](int, int, float, float) { drag.Release(); };

    form_.OnMouseDown = [this](int, int, float, float) { stretch.Press(); };
    form_.OnMouseMove = [this](int, int, float x, float y) { stretch.Move(form_, view_, tips_, x, y); };
    form_.OnMouseUp = [this](int, int, float, float) { stretch.Release(view_); };
}

}  // namespace tarnvel
