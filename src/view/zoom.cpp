#include "view/zoom.h"

#include "numbers/numbers.h"
#include "view/render_at_size.h"
#include "view/size_limit.h"

namespace tarnvel {

double ZoomFactor(int32_t percent, bool grow) { return grow ? percent / 100.0 + 1 : 1 - percent / 100.0; }

void ZoomByPercent(ImageView& view, int32_t percent, bool grow) {
    runtime::PictureBox& pictureView = view.pictureView;
    runtime::PictureBox& sizeMaster = view.sizeMaster;
    if (!pictureView.Picture().Handle()) return;

    const double factor = ZoomFactor(percent, grow);
    const float width = platform::ToSingle(sizeMaster.Width() * factor);
    const float height = platform::ToSingle(sizeMaster.Height() * factor);
    if (!ViewCanHold(pictureView, width, height)) {
        ShowTooLargeMessage();
        return;
    }

    ViewSnapshot before(view);
    try {
        pictureView.Move(pictureView.Left(), pictureView.Top(), width, height);
    } catch (const platform::RuntimeError& error) {
        before.Restore();
        if (error.Number() != kErrorOutOfMemory) throw;
        ShowTooLargeMessage();
        return;
    }
    RenderAtSize(view, platform::ToInt32(pictureView.Width()), platform::ToInt32(pictureView.Height()));
}

}  // namespace tarnvel
