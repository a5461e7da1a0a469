#include "view/stretch_handles.h"

#include "numbers/numbers.h"
#include "view/render_at_size.h"
#include "view/size_limit.h"
#include "view/stretch_zones.h"

namespace tarnvel {

namespace {

// Twips added to Left or Top when a negative size is refused.
constexpr float kRefusedSizeFallback = 50;
constexpr double kProportionalDivisor = 100;

}  // namespace

void StretchHandles::Press() { StretchPressed = true; }

void StretchHandles::Move(runtime::Form& form, ImageView& view, TipsPanel& tips, float x, float y) {
    if (!StretchPressed) {
        HoverStep(form, view.pictureView, tips, x, y);
    } else {
        // The mode is the pointer the last hover step left before the press.
        DragStep(form.MousePointer(), view, x, y);
    }
}

void StretchHandles::Release(ImageView& view) {
    StretchPressed = false;
    runtime::PictureBox& pictureView = view.pictureView;
    if (tooLarge_) {
        tooLarge_ = false;
        // The picture still has its size from before the drag.
        ViewSnapshot(view).Restore();
        ShowTooLargeMessage();
    } else {
        RenderAtSize(view, platform::ToInt32(pictureView.Width()), platform::ToInt32(pictureView.Height()));
    }
    view.sizeMaster.SetPicture(pictureView.Image());
}

void StretchHandles::HoverStep(runtime::Form& form, const runtime::PictureBox& pictureView, TipsPanel& tips, float x,
                               float y) {
    StretchZone zone;
    try {
        zone = HoverZone({pictureView.Left(), pictureView.Top(), pictureView.Width(), pictureView.Height()}, x, y);
    } catch (const platform::RuntimeError&) {
        // An image edge beyond the 32-bit range has no handles.
    }
    form.SetMousePointer(zone.pointer);
    if (zone.tip) {
        tips.Show(*zone.tip);
    } else {
        tips.Hide();
    }
}

void StretchHandles::DragStep(int16_t mode, ImageView& view, float x, float y) {
    switch (mode) {
        case kStretchHorizontal:
            StretchWidth(view.pictureView, x);
            break;
        case kStretchVertical:
            StretchHeight(view.pictureView, y);
            break;
        case kStretchProportional:
            StretchProportional(view, x);
            break;
        default:
            break;
    }
}

void StretchHandles::NoteRefusal(const platform::RuntimeError& error) {
    if (error.Number() == kErrorOutOfMemory) tooLarge_ = true;
}

void StretchHandles::StretchWidth(runtime::PictureBox& pictureView, float x) {
    const double left = pictureView.Left();
    try {
        pictureView.SetWidth(platform::ToSingle(x - left));
    } catch (const platform::RuntimeError& error) {
        if (error.Number() != kErrorInvalidPropertyValue) {
            NoteRefusal(error);
            return;
        }
        // Left plus 50, not 50; a second refusal keeps the width.
        try {
            pictureView.SetWidth(platform::ToSingle(left + kRefusedSizeFallback));
        } catch (const platform::RuntimeError& second) {
            NoteRefusal(second);
        }
    }
}

void StretchHandles::StretchHeight(runtime::PictureBox& pictureView, float y) {
    const double top = pictureView.Top();
    try {
        pictureView.SetHeight(platform::ToSingle(y - top));
    } catch (const platform::RuntimeError& error) {
        if (error.Number() != kErrorInvalidPropertyValue) {
            NoteRefusal(error);
            return;
        }
        try {
            pictureView.SetHeight(platform::ToSingle(top + kRefusedSizeFallback));
        } catch (const platform::RuntimeError& second) {
            NoteRefusal(second);
        }
    }
}

void StretchHandles::StretchProportional(ImageView& view, float x) {
    runtime::PictureBox& pictureView = view.pictureView;
    StretchWidth(pictureView, x);

    // Each step skips on error and the next one runs.
    int32_t p = 0;
    try {
        p = platform::ToInt32(view.Grab().width / kProportionalDivisor);
    } catch (const platform::RuntimeError&) {
    }
    try {
        if (p == 0) throw platform::RuntimeError::DivisionByZero();
        p = platform::ToInt32(pictureView.Width() / double(p));
    } catch (const platform::RuntimeError&) {
    }
    try {
        const int32_t product = platform::CheckedMultiply(view.Grab().height, p);
        pictureView.SetHeight(platform::ToSingle(product / kProportionalDivisor));
    } catch (const platform::RuntimeError& error) {
        NoteRefusal(error);
    }
}

}  // namespace tarnvel
