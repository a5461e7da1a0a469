#include "view/image_view.h"

#include "runtime/display_scale.h"
#include "view/grab_place.h"

namespace tarnvel {

namespace {

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;
};

PixelSize SizeOf(const ole::PictureRef& picture) {
    gdi::BITMAP record;
    if (!picture || gdi::GetObjectA(picture.Handle(), sizeof record, &record) == 0) return {};
    return {record.bmWidth, record.bmHeight < 0 ? -record.bmHeight : record.bmHeight};
}

}  // namespace

ImageView::ImageView(runtime::PictureBox& pictureView, runtime::PictureBox& sizeMaster, runtime::PictureBox& originalGrab,
                     runtime::PictureBox& turnScratch)
    : pictureView(pictureView), sizeMaster(sizeMaster), originalGrab(originalGrab), turnScratch(turnScratch) {}

float ImageView::HeightShowing(int32_t pixelHeight) const {
    const int32_t border = pictureView.BorderStyle() == 1 ? runtime::PictureBox::BorderThicknessPixels : 0;
    // As the box measures itself: its pixels in twips, in single precision.
    return static_cast<float>((pixelHeight + 2 * border) * runtime::CurrentDisplayScale().TwipsPerPixel());
}

void ImageView::ShowGrab(const ole::PictureRef& grab, GrabSize size) {
    const PixelSize pixels = SizeOf(grab);
    const int32_t border = pictureView.BorderStyle() == 1 ? runtime::PictureBox::BorderThicknessPixels : 0;
    const double twipsPerPixel = runtime::CurrentDisplayScale().TwipsPerPixel();
    // Sized first, so that the grab lands whole whether the box sizes itself to its picture or not.
    pictureView.Move(kGrabLeft, kGrabTop, static_cast<float>((pixels.width + 2 * border) * twipsPerPixel),
                     HeightShowing(pixels.height));
    pictureView.SetPicture(grab);
    pictureView.SetVisible(true);
    grab_ = size;
    originalGrab.SetPicture(grab);
    sizeMaster.SetPicture(grab);
}

void ImageView::ShowBorder() { pictureView.SetBorderStyle(1); }

void ImageView::ChangeShownPicture(
    const std::function<void(runtime::PictureBox& shown, runtime::PictureBox& scratch)>& change) {
    if (!pictureView.Picture().Handle()) return;
    // A view squeezed inside its border shows no pixel to change; changing it
    // would only lose its picture.
    if (pictureView.ClientWidthPixels() == 0 || pictureView.ClientHeightPixels() == 0) return;
    change(pictureView, turnScratch);
    sizeMaster.SetPicture(pictureView.Image());
}

}  // namespace tarnvel
