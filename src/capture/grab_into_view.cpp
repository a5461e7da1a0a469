#include "capture/grab_into_view.h"

#include "capture/grab_choices.h"
#include "capture/stamp_watermark.h"

namespace tarnvel {

void GrabIntoView(ImageView& view, const ScreenArea& area, GrabSize size, bool giveBorder) {
    const ole::PictureRef grab = GrabScreenArea(area);
    if (giveBorder) view.ShowBorder();
    if (CurrentGrabChoices().stamp) StampWatermark(grab, view.HeightShowing(area.height));
    view.ShowGrab(grab, size);
}

}  // namespace tarnvel
