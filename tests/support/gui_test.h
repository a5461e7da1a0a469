#pragma once
// Helpers for gui tests (Qt offscreen platform, test desktop). Link
// tarnvel::gui_test_support and use MAIN tarnvel_gui_test_main.
//
// Mouse actions go through the form's window the way the platform delivers
// them, so they reach whatever control lies under the point (and capture
// works as on a real display). Points are twips: in the form's client area
// (…OnForm) or in the control's own client area (…On(control)). A press
// first moves the pointer to its point, as a real mouse does (so MouseMove
// comes there before MouseDown). Every action handles the events it causes
// before it returns.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/control.h"
#include "runtime/form.h"
#include "runtime/menu.h"

namespace testsupport {

// Handles pending events (including deferred deletions and queued calls).
void ProcessEvents();

// ---- mouse ----
// button: runtime::LeftButton / RightButton / MiddleButton.
void PressOnForm(runtime::Form& form, float xTwips, float yTwips, int button = 1);
void MoveOnForm(runtime::Form& form, float xTwips, float yTwips);
void ReleaseOnForm(runtime::Form& form, float xTwips, float yTwips, int button = 1);
void ClickOnForm(runtime::Form& form, float xTwips, float yTwips, int button = 1);

// At a point of the control's client area in twips; default: its centre.
// The form is the control's top-level form.
void Press(runtime::Control& control, std::optional<float> xTwips = {}, std::optional<float> yTwips = {},
           int button = 1);
void Move(runtime::Control& control, float xTwips, float yTwips);
void Release(runtime::Control& control, std::optional<float> xTwips = {}, std::optional<float> yTwips = {},
             int button = 1);
void Click(runtime::Control& control, std::optional<float> xTwips = {}, std::optional<float> yTwips = {},
           int button = 1);

// Where a control's client top-left lies in its form's client area, twips.
struct PointTwips {
    float x = 0, y = 0;
};
PointTwips ControlOriginOnForm(const runtime::Control& control);

// ---- menus ----
// Chooses a menu item the way the user does (opens its menus and triggers it
// through the toolkit's action); a disabled item is not run.
void ChooseMenu(runtime::MenuItem& item);

// ---- message boxes ----
// While alive, answers every message box that opens (with its default
// button) and records what it showed. Without one, a message box left open
// for 3 seconds in a gui test fails the test and is closed (it would wait
// for ever).
struct ShownMessage {
    std::string text;
    std::string caption;
    int icon = 0;  // runtime::MsgCritical / MsgQuestion / MsgExclamation / MsgInformation, 0 none
};
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    const std::vector<ShownMessage>& Messages() const;
    // True while some answerer is alive.
    static bool AnyAlive();

private:
    struct State;
    State* state_;
};

// ---- number dialogs ----
// While alive, answers every number dialog (runtime::AskNumbers) that opens:
// types the values into its fields in their order and presses Return, or
// presses Escape when values is empty; records the values it was opened with.
class NumberDialogAnswerer {
public:
    explicit NumberDialogAnswerer(std::vector<std::string> values);
    ~NumberDialogAnswerer();
    NumberDialogAnswerer(const NumberDialogAnswerer&) = delete;
    NumberDialogAnswerer& operator=(const NumberDialogAnswerer&) = delete;
    // The fields' values as each dialog opened, one list a dialog.
    const std::vector<std::vector<int32_t>>& Opened() const;

private:
    struct State;
    State* state_;
};

// ---- pixels ----
// The pixels a widget shows on screen now (what the toolkit renders), as
// 0x00BBGGRR values, one per device pixel.
struct ScreenPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
ScreenPixels GrabOnScreen(const runtime::Control& control);
ScreenPixels GrabOnScreen(const runtime::Form& form);  // the client area

// A new owning picture of a Bgrx32 bitmap whose pixel (x, y) is colourAt(x, y).
ole::PictureRef MakePicture(int32_t width, int32_t height,
                            const std::function<gdi::COLORREF(int32_t x, int32_t y)>& colourAt);
// The colour of pixel (x, y) of a picture's bitmap (CLR_INVALID outside).
gdi::COLORREF PicturePixel(const ole::PictureRef& picture, int32_t x, int32_t y);
// A picture's size in pixels.
struct PixelSize {
    int32_t width = 0, height = 0;
};
PixelSize PictureSize(const ole::PictureRef& picture);

// ---- leaks ----

// The gdi objects and pictures alive now: a test compares them before and after.
struct LiveCounts {
    int32_t gdiObjects = 0;
    int32_t pictures = 0;
    bool operator==(const LiveCounts&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const LiveCounts& counts) {
    return out << counts.gdiObjects << " gdi objects, " << counts.pictures << " pictures";
}
inline LiveCounts CountLive() { return {gdi::CountLiveObjects().Total(), ole::CountLivePictures()}; }

}  // namespace testsupport
