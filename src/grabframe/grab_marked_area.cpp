// grabButton Click: copies what lies under markedRectangle into the main window's view.

#include <exception>
#include <optional>
#include <string>

#include "capture/grab_failure.h"
#include "capture/grab_into_view.h"
#include "display/display.h"
#include "grabframe/grab_frame.h"
#include "grabframe/grab_rectangle.h"
#include "numbers/numbers.h"
#include "runtime/display_scale.h"

namespace tarnvel {

namespace {

// Where the client area is on the screen now, as the display has it; a
// display that cannot say gets the outer corner, not a guessed border.
ClientOrigin ClientAreaOrigin(const GrabFrame& frame) {
    display::RECT client;
    if (display::GetClientScreenRect(frame.hWnd(), &client)) return {client.left, client.top};
    const runtime::DisplayScale& scale = runtime::CurrentDisplayScale();
    return {scale.PlacedPixels(frame.Left()), scale.PlacedPixels(frame.Top())};
}

}  // namespace

void GrabFrame::GrabMarkedArea() {
    const GrabPixels area = GrabRectangle(ClientAreaOrigin(*this), markedRectangle.Left(), markedRectangle.Top(),
                                          markedRectangle.Width(), markedRectangle.Height(),
                                          runtime::CurrentDisplayScale());
    // A marked rectangle of less than a pixel has nothing to grab.
    if (area.width <= 0 || area.height <= 0) return;
    // The view shows the whole grabbed pixels; the proportional stretch
    // keeps markedRectangle's own proportions.
    const GrabSize size{platform::ToInt32(markedRectangle.Width()), platform::ToInt32(markedRectangle.Height())};
    // The area is the one marked now; only the grab waits.
    auto grab = [target = target_, area, size] {
        try {
            // The screen may hold more pixels than the windows' coordinates (a
            // scaled Wayland desktop): the grab is every one under the mark.
            display::RECT onScreen{area.left, area.top, area.left + area.width, area.top + area.height};
            if (!display::LogicalToPhysicalRect(&onScreen)) {
                const std::optional<std::string> refusal = display::TakeScreenRefusal();
                throw refusal ? ScreenRefused(*refusal) : ScreenNotRead();
            }
            GrabIntoView(target.view,
                         {onScreen.left, onScreen.top, onScreen.right - onScreen.left, onScreen.bottom - onScreen.top},
                         size, false);
        } catch (const std::exception& failure) {
            ShowGrabFailure(failure);  // the view stays as it was
            return;
        }
        target.mainWindow.SetWindowState(runtime::WindowNormal);
    };
    if (target_.afterDelay) {
        target_.afterDelay(grab);
    } else {
        grab();
    }
}

}  // namespace tarnvel
