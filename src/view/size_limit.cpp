/*
 * Keeps the shown image between one pixel and the largest surface. RenderAtSize raises a size
 * through AtLeastOnePixel, asks ViewCanHold, then takes a ViewSnapshot to restore if drawing
 * fails. Sizes come in as outer twips, while the limits apply to client pixels, which are the
 * outer pixels less the border on both sides.
 */
#include "view/size_limit.h"

#include <cmath>

#include "numbers/numbers.h"
#include "runtime/message_box.h"
#include "runtime/screen.h"
#include "runtime/units.h"

namespace tarnvel {

int32_t BorderPixels(const runtime::PictureBox& box) {
    return box.BorderStyle() == 1 ? runtime::PictureBox::BorderThicknessPixels : 0;
}

bool ViewCanHold(const runtime::PictureBox& pictureView, double widthTwips, double heightTwips) {
    const auto fits = [&pictureView](double twips, double twipsPerPixel) {
        // Far past the limit the pixel count would not even fit 32 bits.
        if (!(twips / twipsPerPixel < 2.0 * kLargestImageSide)) return false;
        // With a one-pixel border, 16386 outer pixels still fit: 16386 - 2 = 16384.
        return runtime::TwipsToPixels(twips, twipsPerPixel) - 2 * BorderPixels(pictureView) <= kLargestImageSide;
    };
    return fits(widthTwips, runtime::Screen().TwipsPerPixelX()) && fits(heightTwips, runtime::Screen().TwipsPerPixelY());
}

OuterSize AtLeastOnePixel(const runtime::PictureBox& pictureView, int32_t width, int32_t height) {
    const int32_t border = BorderPixels(pictureView);
    const double twipsPerPixelX = runtime::Screen().TwipsPerPixelX();
    const double twipsPerPixelY = runtime::Screen().TwipsPerPixelY();
    OuterSize size{width, height};
    if (runtime::TwipsToPixels(width, twipsPerPixelX) - 2 * border < 1) {
        // One client pixel plus both borders: (1 + 2) * 15 = 45 twips at 15 per pixel. Rounding up
        // keeps a fractional scale from falling short.
        size.width = platform::ToInt32(std::ceil((1 + 2 * border) * twipsPerPixelX));
    }
    if (runtime::TwipsToPixels(height, twipsPerPixelY) - 2 * border < 1) {
        size.height = platform::ToInt32(std::ceil((1 + 2 * border) * twipsPerPixelY));
    }
    return size;
}

void ShowTooLargeMessage() { runtime::MsgBox(kTooLargeMessage, runtime::MsgExclamation); }

ViewSnapshot::ViewSnapshot(ImageView& view)
    : view_(view),
      width_(view.pictureView.Width()),
      height_(view.pictureView.Height()),
      picture_(view.pictureView.Picture()),
      master_(view.sizeMaster.Picture()) {}

void ViewSnapshot::Restore() {
    try {
        view_.pictureView.SetPicture(picture_);
        // Without AutoSize the picture does not bring its size along. The position is the current
        // one, as the snapshot stores none.
        if (!view_.pictureView.AutoSize()) view_.pictureView.Move(view_.pictureView.Left(), view_.pictureView.Top(), width_, height_);
        view_.sizeMaster.SetPicture(master_);
    } catch (const platform::RuntimeError&) {
        // The boxes take back pictures they held a moment ago; there is nothing better to fall back on.
    }
}

}  // namespace tarnvel
