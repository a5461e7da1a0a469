#include "view/stretch_handles.h"

#include <cstdint>
#include <limits>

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
        zone = StretchZone{};  // an image edge beyond the 32-bit range has no handles: the plain pointer, no tip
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

StretchHandles::SizeOutcome StretchHandles::SetSide(runtime::PictureBox& pictureView, Side side, double twips) {
    try {
        if (side == Side::Width) {
            pictureView.SetWidth(platform::ToSingle(twips));
        } else {
            pictureView.SetHeight(platform::ToSingle(twips));
        }
        return SizeOutcome::Taken;
    } catch (const platform::RuntimeError& error) {
        // The side keeps its size. A drag goes on through sizes the view refuses; one too large for
        // memory is said once, at the release.
        if (error.Number() == kErrorInvalidPropertyValue) return SizeOutcome::Invalid;
        if (error.Number() == kErrorOutOfMemory) tooLarge_ = true;
        return SizeOutcome::Refused;
    }
}

void StretchHandles::StretchWidth(runtime::PictureBox& pictureView, float x) {
    const double left = pictureView.Left();
    // Left of the image's own left edge the width is invalid: Left plus 50 is
    // asked instead (not 50), and a second refusal keeps the width.
    if (SetSide(pictureView, Side::Width, x - left) == SizeOutcome::Invalid)
        SetSide(pictureView, Side::Width, left + kRefusedSizeFallback);
}

void StretchHandles::StretchHeight(runtime::PictureBox& pictureView, float y) {
    const double top = pictureView.Top();
    if (SetSide(pictureView, Side::Height, y - top) == SizeOutcome::Invalid)
        SetSide(pictureView, Side::Height, top + kRefusedSizeFallback);
}

void StretchHandles::StretchProportional(ImageView& view, float x) {
    runtime::PictureBox& pictureView = view.pictureView;
    StretchWidth(pictureView, x);

    // The height follows the grab's proportions in whole steps: the new width
    // counted in hundredths of the grab's width (rounded), times a hundredth
    // of the grab's height. A grab width under 50 rounds to no step at all:
    // the height goes to 0, and the release keeps one pixel.
    int32_t steps = platform::ToInt32(view.Grab().width / kProportionalDivisor);  // a 32-bit width over 100 fits
    if (steps != 0) {
        const double rounded = platform::RoundHalfEven(pictureView.Width() / double(steps));
        // A count past 32 bits leaves the grab's own count of hundredths.
        if (rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())
            steps = static_cast<int32_t>(rounded);
    }
    int32_t product = 0;
    // A height past 32 bits is no size at all: the height stays as it was.
    if (__builtin_mul_overflow(view.Grab().height, steps, &product)) return;
    SetSide(pictureView, Side::Height, product / kProportionalDivisor);
}

}  // namespace tarnvel
