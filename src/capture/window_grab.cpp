/*
 * Turns a window, either the last active one or one the user clicks, into a rectangle of the
 * screen and hands that to the shared grab into the view. The functions that look for or measure a
 * window throw errors built by WindowNotGrabbed, and the two commands catch them and show them as
 * a message.
 */
#include "capture/window_grab.h"

#include <algorithm>
#include <cstdint>

#include "capture/grab_failure.h"
#include "capture/grab_into_view.h"
#include "capture/grab_choices.h"

namespace tarnvel {
namespace {

constexpr char kSource[] = "Tarnvel";

// The number and the sentence are the same for each failure; only the cause tells them apart.
platform::RuntimeError WindowNotGrabbed(const std::string& cause) {
    return platform::RuntimeError(platform::RuntimeError::InvalidProcedureCall().Number(), kSource,
                                  "The window could not be grabbed.")
        .WithCause(cause);
}

platform::RuntimeError WindowsNotFound() { return WindowNotGrabbed(kNoWindowGrabsTip); }

void GrabWindowIntoView(ImageView& view, display::HWND window, bool borderChecked) {
    const ScreenArea area = WindowArea(window, CurrentGrabChoices().windowFrames);
    GrabIntoView(view, area, ShownSizeOf(area), borderChecked);
}

}  // namespace

const char kNoWindowGrabsTip[] = "This desktop does not let Tarnvel find its windows; use Whole Screen or Select Area.";

bool WindowGrabsPossible() { return display::CanFindWindows(); }

ScreenArea WindowArea(display::HWND window, bool withFrame) {
    if (!display::CanFindWindows()) throw WindowsNotFound();
    display::RECT rectangle;
    if (!display::GetWindowGrabRect(window, withFrame, &rectangle))
        throw WindowNotGrabbed("The window is closed or not shown.");
    const ScreenArea screen = WholeScreen();
    const int64_t left = std::max<int64_t>(rectangle.left, screen.left);
    const int64_t top = std::max<int64_t>(rectangle.top, screen.top);
    // Right and bottom are exclusive, and the sum is made in 64 bits so it cannot overflow. On a
    // screen starting at 0, a window from -50 to 300 gives left 0 and width 300.
    const int64_t right = std::min<int64_t>(rectangle.right, int64_t(screen.left) + screen.width);
    const int64_t bottom = std::min<int64_t>(rectangle.bottom, int64_t(screen.top) + screen.height);
    // A window that only touches the screen's edge has no pixel on it and is refused too.
    if (right <= left || bottom <= top) throw WindowNotGrabbed("No part of the window is on the screen.");
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

display::HWND ActiveWindowToGrab(bool skipOwn) {
    if (!display::CanFindWindows()) throw WindowsNotFound();
    const display::HWND window = display::GetActiveWindow(skipOwn);
    if (!window) throw WindowNotGrabbed("No window is active.");
    return window;
}

std::optional<display::HWND> PickWindowToGrab() {
    if (!display::CanFindWindows()) throw WindowsNotFound();
    display::HWND window;
    switch (display::PickWindow(window)) {
        case display::WindowPick::Picked:
            // A click that hit no window is a failure with a message, unlike a cancelled pick,
            // which is an empty result.
            if (!window) throw WindowNotGrabbed("There is no window where you clicked.");
            return window;
        case display::WindowPick::Cancelled: return std::nullopt;
        case display::WindowPick::Refused:
            throw WindowNotGrabbed("Another program holds the pointer or the keyboard; try again when it lets go.");
        case display::WindowPick::Unsupported: break;
    }
    // Reached for Unsupported, which gets the same error as a desktop whose windows cannot be
    // found.
    throw WindowsNotFound();
}

void GrabActiveWindow(ImageView& view, bool borderChecked) {
    try {
        // Our own window took the focus to run this command.
        GrabWindowIntoView(view, ActiveWindowToGrab(true), borderChecked);
    } catch (const platform::RuntimeError& failure) {
        ShowGrabFailure(failure);
    }
}

void GrabPickedWindow(ImageView& view, bool borderChecked) {
    try {
        const std::optional<display::HWND> window = PickWindowToGrab();
        // Without a window the user gave up, so there is no grab and no message.
        if (window) GrabWindowIntoView(view, *window, borderChecked);
    } catch (const platform::RuntimeError& failure) {
        ShowGrabFailure(failure);
    }
}

}  // namespace tarnvel
