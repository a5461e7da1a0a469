#include "view/view_mouse.h"

namespace tarnvel {

ViewMouse::ViewMouse(runtime::Form& form, ImageView& view, TipsPanel tips)
    : form_(form), view_(view), tips_(tips) {}

void ViewMouse::Connect() {
    // The button and the shift state are not looked at: any button drags.
    view_.pic1.OnMouseDown = [this](int, int, float x, float y) { drag.pic1_MouseDown(x, y); };
    view_.pic1.OnMouseMove = [this](int, int, float x, float y) { drag.pic1_MouseMove(view_.pic1, tips_, x, y); };
    view_.pic1.OnMouseUp = [this](int, int, float, float) { drag.pic1_MouseUp(); };

    form_.OnMouseDown = [this](int, int, float, float) { stretch.Form_MouseDown(); };
    form_.OnMouseMove = [this](int, int, float x, float y) { stretch.Form_MouseMove(form_, view_, tips_, x, y); };
    form_.OnMouseUp = [this](int, int, float, float) { stretch.Form_MouseUp(view_); };
}

}  // namespace tarnvel
