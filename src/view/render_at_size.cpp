#include "view/render_at_size.h"

#include "gdi/gdi.h"
#include "numbers/runtime_error.h"
#include "ole/picture.h"
#include "view/size_limit.h"

namespace tarnvel {

void RenderAtSize(ImageView& view, int32_t width, int32_t height) {
    runtime::PictureBox& pictureView = view.pictureView;
    runtime::PictureBox& sizeMaster = view.sizeMaster;
    if (!pictureView.Picture().Handle()) return;

    // An empty client area would leave pictureView and sizeMaster with no picture at all.
    const OuterSize size = AtLeastOnePixel(pictureView, width, height);
    if (!ViewCanHold(pictureView, size.width, size.height)) {
        ShowTooLargeMessage();
        return;
    }

    ViewSnapshot before(view);
    try {
        // Width and height together: one new surface instead of two.
        pictureView.Move(pictureView.Left(), pictureView.Top(), float(size.width), float(size.height));
        pictureView.SetPicture(ole::PictureRef());
        pictureView.PaintPicture(sizeMaster.Picture(), 0, 0, pictureView.ScaleWidth(), pictureView.ScaleHeight(), 0, 0, sizeMaster.ScaleWidth(),
                          sizeMaster.ScaleHeight(), gdi::SRCCOPY);
        pictureView.SetPicture(pictureView.Image());
        sizeMaster.SetPicture(pictureView.Image());
    } catch (const platform::RuntimeError& error) {
        before.Restore();
        if (error.Number() != kErrorOutOfMemory) throw;
        ShowTooLargeMessage();
    }
}

}  // namespace tarnvel
