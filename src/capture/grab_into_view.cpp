/*
 * Reads the screen area, stamps the picture if chosen and shows it, in that order; it also
 * converts pixel sizes to the twips the view works in.
 */
#include "capture/grab_into_view.h"

#include "capture/grab_choices.h"
#include "capture/stamp_watermark.h"
#include "numbers/numbers.h"
#include "runtime/display_scale.h"

namespace tarnvel {

void GrabIntoView(ImageView& view, const ScreenArea& area, GrabSize size, bool giveBorder) {
    // Read before anything in the view changes: if this throws, border and picture are untouched.
    const ole::PictureRef grab = GrabScreenArea(area);
    if (giveBorder) view.ShowBorder();
    if (CurrentGrabChoices().stamp) StampWatermark(grab, view.HeightShowing(area.height));
    view.ShowGrab(grab, size);
}

GrabSize ShownSizeOf(const ScreenArea& area) {
    const double twipsPerPixel = runtime::CurrentDisplayScale().TwipsPerPixel();
    // At 15 twips per pixel, 100 pixels become 1500 twips.
    return {platform::ToInt32(static_cast<float>(area.width * twipsPerPixel)),
            platform::ToInt32(static_cast<float>(area.height * twipsPerPixel))};
}

}  // namespace tarnvel
