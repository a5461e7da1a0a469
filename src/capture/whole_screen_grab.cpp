#include "capture/whole_screen_grab.h"

#include "capture/capture_methods.h"
#include "capture/stamp_watermark.h"

namespace tarnvel {

void GrabWholeScreen(ImageView& view, bool borderChecked) {
    ole::PictureRef picture = CaptureScreen(view, borderChecked);
    if (!picture) return;
    view.pictureView.SetPicture(picture);
    StampWatermark(view);
}

}  // namespace tarnvel
