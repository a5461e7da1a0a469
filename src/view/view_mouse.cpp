#include "view/view_mouse.h"

#include <exception>
#include <string>

#include "numbers/runtime_error.h"
#include "runtime/message_box.h"

namespace tarnvel {

namespace {

// The edge of a mouse step: a failure is said once, as what failed and why,
// and the next step works on the view as it is.
template <class Step>
void RunStep(const char* whatFailed, const Step& step) {
    try {
        step();
    } catch (const std::exception& error) {
        runtime::MsgBox(platform::TellFailure(error, whatFailed).Lines(), runtime::MsgExclamation);
    }
}

constexpr char kCouldNotMove[] = "The picture could not be moved.";
constexpr char kCouldNotResize[] = "The picture could not be resized.";

}  // namespace

ViewMouse::ViewMouse(runtime::Form& form, ImageView& view, TipsPanel tips)
    : form_(form), view_(view), tips_(tips) {}

void ViewMouse::Connect() {
    // The button and the shift state are not looked at: any button drags.
    view_.pictureView.OnMouseDown = [this](int, int, float x, float y) {
        RunStep(kCouldNotMove, [&] { drag.Press(x, y); });
    };
    view_.pictureView.OnMouseMove = [this](int, int, float x, float y) {
        RunStep(kCouldNotMove, [&] { drag.Move(view_.pictureView, tips_, x, y); });
    };
    view_.pictureView.OnMouseUp = [this](int, int, float, float) { RunStep(kCouldNotMove, [&] { drag.Release(); }); };

    form_.OnMouseDown = [this](int, int, float, float) { stretch.Press(); };
    form_.OnMouseMove = [this](int, int, float x, float y) {
        RunStep(kCouldNotResize, [&] { stretch.Move(form_, view_, tips_, x, y); });
    };
    form_.OnMouseUp = [this](int, int, float, float) { RunStep(kCouldNotResize, [&] { stretch.Release(view_); }); };
}

}  // namespace tarnvel
