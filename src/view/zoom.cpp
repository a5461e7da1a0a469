#include "view/zoom.h"

#include "gdi/gdi.h"
#include "numbers/numbers.h"
#include "runtime/screen.h"
#include "runtime/units.h"
#include "view/render_at_size.h"
#include "view/size_limit.h"

namespace tarnvel {

namespace {

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;
};

PixelSize SizeOf(const ole::PictureRef& picture) {
    gdi::BITMAP record;
    if (!picture.Handle() || gdi::GetObjectA(picture.Handle(), sizeof record, &record) == 0) return {};
    return {record.bmWidth, record.bmHeight < 0 ? -record.bmHeight : record.bmHeight};
}

// In whole numbers, so a half is exactly a half: 1919 x 0.5 is 960, never 959
// from a factor a hair below one half.
int32_t ZoomedSide(int32_t pixels, int32_t percent, bool grow) {
    const int64_t hundredths = int64_t(pixels) * (grow ? 100 + percent : 100 - percent);
    const int64_t side = (hundredths + 50) / 100;
    return side < 1 ? 1 : static_cast<int32_t>(side);
}

}  // namespace

double ZoomFactor(int32_t percent, bool grow) { return grow ? percent / 100.0 + 1 : 1 - percent / 100.0; }

void ZoomByPercent(ImageView& view, int32_t percent, bool grow) {
    runtime::PictureBox& pictureView = view.pictureView;
    if (!pictureView.Picture().Handle()) return;
    const PixelSize master = SizeOf(view.sizeMaster.Picture());
    if (master.width <= 0 || master.height <= 0) return;

    // The step sizes the picture; the border goes round it afterwards.
    const int32_t border = 2 * BorderPixels(pictureView);
    const float width = runtime::PixelsToTwips(ZoomedSide(master.width, percent, grow) + border,
                                               runtime::Screen().TwipsPerPixelX());
    const float height = runtime::PixelsToTwips(ZoomedSide(master.height, percent, grow) + border,
                                                runtime::Screen().TwipsPerPixelY());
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
