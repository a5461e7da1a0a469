/*
 * Asks for an area in numbers, checks it against the desktop and then grabs it, at once or through
 * the caller's delay. The desktop is measured before the dialog opens, and that same measurement
 * serves as the fallback prefill and as the limit for the check. Failures end in a message box
 * here and do not reach the caller of the grab.
 */
#include "capture/defined_size_grab.h"

#include <exception>
#include <string>

#include "capture/grab_failure.h"
#include "capture/grab_into_view.h"
#include "numbers/runtime_error.h"
#include "runtime/message_box.h"
#include "runtime/number_dialog.h"

namespace tarnvel {

namespace {

// Far beyond any desktop; the check against the desktop says what is too far.
constexpr int32_t kLargestField = 1 << 20;

std::string Described(const ScreenArea& area) {
    return std::to_string(area.width) + " x " + std::to_string(area.height) + " pixels at " +
           std::to_string(area.left) + ", " + std::to_string(area.top);
}

}  // namespace

std::optional<std::string> AreaOffTheDesktop(const ScreenArea& area, const ScreenArea& desktop) {
    // The edges are summed in 64 bits because left plus width can exceed 32 bits. Edges may touch
    // the desktop's: on one 1920 wide at left 0, left 1900 with width 20 gives 1920 and passes,
    // width 21 is refused.
    const int64_t right = int64_t(area.left) + area.width, bottom = int64_t(area.top) + area.height;
    const bool inside = area.width > 0 && area.height > 0 && area.left >= desktop.left && area.top >= desktop.top &&
                        right <= int64_t(desktop.left) + desktop.width &&
                        bottom <= int64_t(desktop.top) + desktop.height;
    if (inside) return std::nullopt;
    return "The area of " + Described(area) + " is not wholly on the desktop, which is " + Described(desktop) + ".";
}

void GrabDefinedSize(ImageView& view, bool borderChecked,
                     const std::function<void(std::function<void()>)>& afterDelay) {
    const ScreenArea desktop = WholeScreen();
    if (desktop.width <= 0 || desktop.height <= 0) {
        ShowGrabFailure(ScreenNotRead());
        return;
    }
    // Before the first successful grab there is no last area, so the fields start with the whole
    // desktop.
    const ScreenArea last = LastGrabbedArea().value_or(desktop);
    // Left and Top may be negative, since a desktop's origin need not be 0, 0. Width and Height
    // start at 1.
    const std::optional<std::vector<int32_t>> typed =
        runtime::AskNumbers("Defined Size", {{"&Width:", last.width, 1, kLargestField},
                                             {"&Height:", last.height, 1, kLargestField},
                                             {"&Left:", last.left, -kLargestField, kLargestField},
                                             {"&Top:", last.top, -kLargestField, kLargestField}});
    if (!typed || typed->size() != 4) return;
    // The dialog lists width and height first, ScreenArea takes left and top first, hence the
    // indexes 2, 3, 0, 1.
    const ScreenArea area{(*typed)[2], (*typed)[3], (*typed)[0], (*typed)[1]};
    if (const std::optional<std::string> refusal = AreaOffTheDesktop(area, desktop)) {
        runtime::MsgBox(*refusal, runtime::MsgExclamation);
        return;
    }
    // The grab may run after this function has returned, so the area and the border choice are
    // copied. The view is held by reference and must outlive the delay.
    auto grab = [&view, area, borderChecked] {
        // Caught inside the lambda, because a delayed grab runs outside any handler around this
        // command.
        try {
            GrabIntoView(view, area, ShownSizeOf(area), borderChecked);
        } catch (const std::exception& failure) {
            ShowGrabFailure(failure);
        }
    };
    if (afterDelay) {
        afterDelay(grab);
    } else {
        grab();
    }
}

}  // namespace tarnvel
