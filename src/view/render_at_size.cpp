#include "view/render_at_size.h"

#include "gdi/gdi.h"
#include "numbers/runtime_error.h"
#include "ole/picture.h"
#include "view/size_limit.h"

namespace tarnvel {

void RenderAtSize(ImageView& view, int32_t width, int32_t height) {
    runtime::PictureBox& pic1 = view.pic1;
    runtime::PictureBox& pSize = view.pSize;
    if (!pic1.Picture().Handle()) return;

    // An empty client area would leave pic1 and pSize with no picture at all.
    const OuterSize size = AtLeastOnePixel(pic1, width, height);
    if (!ViewCanHold(pic1, size.width, size.height)) {
        ShowTooLargeMessage();
        return;
    }

    ViewSnapshot before(view);
    try {
        // Width and height together: one new surface instead of two.
        pic1.Move(pic1.Left(), pic1.Top(), float(size.width), float(size.height));
        pic1.SetPicture(ole::PictureRef());
        pic1.PaintPicture(pSize.Picture(), 0, 0, pic1.ScaleWidth(), pic1.ScaleHeight(), 0, 0, pSize.ScaleWidth(),
                          pSize.ScaleHeight(), gdi::SRCCOPY);
        pic1.SetPicture(pic1.Image());
        pSize.SetPicture(pic1.Image());
    } catch (const platform::RuntimeError& error) {
        before.Restore();
        if (error.Number() != kErrorOutOfMemory) throw;
        ShowTooLargeMessage();
    }
}

}  // namespace tarnvel
