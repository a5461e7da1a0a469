#pragma once
// The view's mouse handling in one place: dragging pictureView and the stretch
// handles on the main window's background. The main window holds one and
// connects it once.

#include "runtime/form.h"
#include "view/image_drag.h"
#include "view/image_view.h"
#include "view/stretch_handles.h"
#include "view/tips_panel.h"

namespace tarnvel {

class ViewMouse {
public:
    ViewMouse(runtime::Form& form, ImageView& view, TipsPanel tips);
    ViewMouse(const ViewMouse&) = delete;
    ViewMouse& operator=(const ViewMouse&) = delete;

    // Sets pictureView's MouseDown/Move/Up and the window's MouseDown/Move/Up.
    void Connect();

    ViewDrag drag;
    StretchHandles stretch;

private:
    runtime::Form& form_;
    ImageView& view_;
    TipsPanel tips_;
};

}  // namespace tarnvel
