#include "capture/whole_screen_grab.h"

#include <exception>

#include "capture/grab_failure.h"
#include "capture/grab_into_view.h"
#include "numbers/numbers.h"
#include "runtime/display_scale.h"

namespace tarnvel {

void GrabWholeScreen(ImageView& view, bool borderChecked) {
    try {
        const ScreenArea screen = WholeScreen();
        if (screen.width <= 0 || screen.height <= 0) throw ScreenNotRead();
        const double twipsPerPixel = runtime::CurrentDisplayScale().TwipsPerPixel();
        const GrabSize size{platform::ToInt32(static_cast<float>(screen.width * twipsPerPixel)),
                            platform::ToInt32(static_cast<float>(screen.height * twipsPerPixel))};
        GrabIntoView(view, screen, size, borderChecked);
    } catch (const std::exception& failure) {
        ShowGrabFailure(failure);
    }
}

}  // namespace tarnvel
