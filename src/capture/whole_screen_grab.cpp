#include "capture/whole_screen_grab.h"

#include "capture/capture_methods.h"
#include "capture/stamp_watermark.h"

namespace tarnvel {

void GrabWholeScreen(ImageView& view, bool borderChecked) {
    view.pic1.SetPicture(CaptureScreen(view, borderChecked));
    StampWatermark(view);
}

}  // namespace tarnvel
