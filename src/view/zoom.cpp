#include "view/zoom.h"

#include "numbers/numbers.h"
#include "view/render_at_size.h"
#include "view/size_limit.h"

namespace tarnvel {

double ZoomFactor(int32_t percent, bool grow) { return grow ? percent / 100.0 + 1 : 1 - percent / 100.0; }

void ZoomByPercent(ImageView& view, int32_t percent, bool grow) {
    runtime::PictureBox& pic1 = view.pic1;
    runtime::PictureBox& pSize = view.pSize;
    if (!pic1.Picture().Handle()) return;

    const double factor = ZoomFactor(percent, grow);
    const float width = platform::ToSingle(pSize.Width() * factor);
    const float height = platform::ToSingle(pSize.Height() * factor);
    if (!ViewCanHold(pic1, width, height)) {
        ShowTooLargeMessage();
        return;
    }

    ViewSnapshot before(view);
    try {
        pic1.Move(pic1.Left(), pic1.Top(), width, height);
    } catch (const platform::RuntimeError& error) {
        before.Restore();
        if (error.Number() != kErrorOutOfMemory) throw;
        ShowTooLargeMessage();
        return;
    }
    RenderAtSize(view, platform::ToInt32(pic1.Width()), platform::ToInt32(pic1.Height()));
}

}  // namespace tarnvel
