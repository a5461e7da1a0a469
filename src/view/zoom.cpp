/*
 * Turns a zoom request into whole pixel sides for the picture and shows the view at them. A step
 * starts from the size of sizeMaster's picture, while a percentage starts from the size of
 * originalGrab's, so 100 percent leads back to the grab's size whatever steps came before. Both
 * end in ShowAtSides, which adds the border, resizes pictureView and has the image rendered. An
 * empty view ends each path before anything changes.
 */
#include "view/zoom.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "gdi/gdi.h"
#include "numbers/numbers.h"
#include "runtime/number_dialog.h"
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
    // A picture without a readable bitmap comes back as 0 x 0, which the zoom functions take as
    // the sign to do nothing.
    if (!picture.Handle() || gdi::GetObjectA(picture.Handle(), sizeof record, &record) == 0) return {};
    return {record.bmWidth, record.bmHeight < 0 ? -record.bmHeight : record.bmHeight};
}

// In whole numbers, so a half is exactly a half: 1919 x 0.5 is 960, never 959
// from a factor a hair below one half.
int32_t ZoomedSide(int32_t pixels, int32_t percent, bool grow) {
    // The product is taken in 64 bits because a large side times 200 can pass the 32-bit range.
    const int64_t hundredths = int64_t(pixels) * (grow ? 100 + percent : 100 - percent);
    const int64_t side = (hundredths + 50) / 100;
    return side < 1 ? 1 : static_cast<int32_t>(side);
}

// The view at these sides of its picture, pixels, with its border round them.
void ShowAtSides(ImageView& view, runtime::PictureBox& pictureView, int32_t pictureWidth, int32_t pictureHeight) {
    const int32_t border = 2 * BorderPixels(pictureView);
    const float width = runtime::PixelsToTwips(pictureWidth + border, runtime::Screen().TwipsPerPixelX());
    const float height = runtime::PixelsToTwips(pictureHeight + border, runtime::Screen().TwipsPerPixelY());
    if (!ViewCanHold(pictureView, width, height)) {
        ShowTooLargeMessage();
        return;
    }

    // Taken before the Move, so that a failure partway can be undone. The view is put back for
    // every RuntimeError, but only running out of memory is told here; others go on to the caller.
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

// The grab as taken, its sides swapped when the picture shown is turned a quarter.
PixelSize GrabsOwnSize(const ole::PictureRef& original, const ole::PictureRef& master) {
    const PixelSize taken = SizeOf(original);
    const PixelSize now = SizeOf(master);
    // A grab of 800 x 600 whose master is now 300 x 400 has changed from wide to tall, so its own
    // size counts as 600 x 800. A square grab is left out, since swapping its sides changes
    // nothing.
    const bool turned = taken.width != taken.height && (now.width > now.height) != (taken.width > taken.height);
    return turned ? PixelSize{taken.height, taken.width} : taken;
}

// Rounds to the nearest pixel: 75 percent of 333 is 24975 hundredths, which gives 250. The result
// is held between 1 and INT32_MAX, so the narrowing cast cannot overflow.
int32_t PercentOfSide(int32_t pixels, int32_t percent) {
    const int64_t side = (int64_t(pixels) * percent + 50) / 100;
    return side < 1 ? 1 : static_cast<int32_t>(std::min<int64_t>(side, INT32_MAX));
}

}  // namespace

double ZoomFactor(int32_t percent, bool grow) { return grow ? percent / 100.0 + 1 : 1 - percent / 100.0; }

void ZoomByPercent(ImageView& view, int32_t percent, bool grow) {
    runtime::PictureBox& pictureView = view.pictureView;
    if (!pictureView.Picture().Handle()) return;
    const PixelSize master = SizeOf(view.sizeMaster.Picture());
    if (master.width <= 0 || master.height <= 0) return;

    // The step sizes the picture; the border goes round it afterwards.
    ShowAtSides(view, pictureView, ZoomedSide(master.width, percent, grow), ZoomedSide(master.height, percent, grow));
}

void ZoomToPercent(ImageView& view, int32_t percent) {
    if (!view.pictureView.Picture().Handle() || percent < 1) return;
    const PixelSize own = GrabsOwnSize(view.originalGrab.Picture(), view.sizeMaster.Picture());
    if (own.width <= 0 || own.height <= 0) return;
    ShowAtSides(view, view.pictureView, PercentOfSide(own.width, percent), PercentOfSide(own.height, percent));
}

void ZoomCustom(ImageView& view) {
    if (!view.pictureView.Picture().Handle()) return;
    const PixelSize master = GrabsOwnSize(view.originalGrab.Picture(), view.sizeMaster.Picture());
    if (master.width <= 0 || master.height <= 0) return;
    // The largest share at which the longer side stays within the view's limit.
    const int64_t longer = std::max(master.width, master.height);
    // Rounded down, so the longer side cannot pass the limit through rounding. The floor of 1
    // keeps the range from 1 to largest valid for the clamp below.
    const auto largest = static_cast<int32_t>(std::max<int64_t>(1, int64_t(kLargestImageSide) * 100 / longer));
    const PixelSize shown = SizeOf(view.pictureView.Picture());
    // Adding half the divisor rounds to the nearest percent: 601 pixels shown of 800 is 75. Only
    // the width is compared.
    const int64_t showing = (int64_t(shown.width) * 100 + master.width / 2) / master.width;
    const auto now = static_cast<int32_t>(std::clamp<int64_t>(showing, 1, largest));
    const std::optional<std::vector<int32_t>> typed =
        runtime::AskNumbers("Custom Zoom", {{"&Percent of the grab's size:", now, 1, largest}});
    if (!typed || typed->empty()) return;
    ZoomToPercent(view, typed->front());
}

}  // namespace tarnvel
