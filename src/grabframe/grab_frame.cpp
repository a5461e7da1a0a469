#include "grabframe/grab_frame.h"

#include <algorithm>

#include "display/display.h"
#include "grabframe/grab_frame_layout.h"
#include "numbers/numbers.h"
#include "runtime/display_scale.h"
#include "runtime/screen.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

constexpr runtime::Color kColourKey = 0x000000FF;  // pure red: see-through
constexpr float kMinimumWidth = 450;
constexpr float kMinimumHeight = 600;

// A side that a border drawn after the frame was placed took past the
// screen's edge comes back, just so far; a frame put off the screen further
// than that stays where it is.
float BackOnScreen(float start, float size, float screenSize, float grown) {
    const float pastEnd = start + size - screenSize;
    if (pastEnd > 0 && pastEnd <= grown) return std::max(0.0f, start - pastEnd);
    if (start < 0 && -start <= grown) return 0;
    return start;
}

}  // namespace

GrabFrame::GrabFrame(GrabFrameTarget target) : runtime::Form("GrabFrame"), target_(target) {
    LayOutGrabFrame(*this);
    OnLoad = [this] { HandleLoad(); };
    OnResize = [this] { HandleResize(); };
    OnUnload = [this] { HandleUnload(); };
    grabButton.OnClick = [this] { GrabMarkedArea(); };
    dragStrip.OnMouseDown = [this](int, int, float x, float y) { BeginFrameDrag(x, y); };
    dragStrip.OnMouseMove = [this](int, int, float x, float y) { ContinueFrameDrag(x, y); };
    dragStrip.OnMouseUp = [this](int, int, float, float) { EndFrameDrag(); };
    closeButton.OnClick = [this] { CloseFrame(); };
}

void GrabFrame::HandleLoad() {
    // Taken from the design layout before anything is resized: they hold the
    // border as the platform draws it.
    FrameExtraWidth = platform::ToInt32(Width() - markedRectangle.Width());
    FrameExtraHeight = platform::ToInt32(Height() - markedRectangle.Height());
    CloseButtonInset = platform::ToInt32(Width() - closeButton.Left());
    MeasuredBorderWidth = platform::ToInt32(Width() - ScaleX(ScaleWidth(), ScaleMode(), runtime::ScaleTwips));
    MeasuredBorderHeight = platform::ToInt32(Height() - ScaleY(ScaleHeight(), ScaleMode(), runtime::ScaleTwips));

    markedRectangle.SetBackColor(kColourKey);
    SetBackColor(kColourKey);
    // The user goes on working in the main window while the frame floats over it.
    SetShowWithoutActivating(true);

    PlaceFrameTopmost();
    target_.grabFrameOpen = true;
    seeThrough_ = MakeSeeThrough();
}

void GrabFrame::PlaceFrameTopmost() {
    SetVisible(false);
    const float width = static_cast<float>(platform::ToInt32(Width()));
    const float height = static_cast<float>(platform::ToInt32(Height()));
    const float left = static_cast<float>(platform::ToInt32(Left()));
    const float top = static_cast<float>(platform::ToInt32(Top()));
    // Topmost and shown without activation, where it is: the toolkit learns of
    // a move and resize made behind its back only later, and would then apply
    // the minimum size to an empty window at -1000, -1000 for good.
    display::SetWindowPos(hWnd(), display::HWND_TOPMOST, -1000, -1000, 0, 0,
                          display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE | display::SWP_NOMOVE |
                              display::SWP_NOSIZE);
    SetWidth(width);
    SetHeight(height);
    SetLeft(left);
    SetTop(top);
    SetVisible(true);
}

bool GrabFrame::MakeSeeThrough() {
    const display::HWND window = hWnd();
    const int32_t style = display::GetWindowLongA(window, display::GWL_EXSTYLE);
    display::SetWindowLongA(window, display::GWL_EXSTYLE, style | display::WS_EX_LAYERED);
    // Refused when the window is not layered or the display cannot shape windows: the frame stays opaque.
    return display::SetLayeredWindowAttributes(window, kColourKey, 255, display::LWA_COLORKEY);
}

// A window manager tells how wide its border is only once the frame is
// shown, after the load measured it: the measures then take in the border it
// really draws, so markedRectangle and "X" keep their design distances to the edges.
void GrabFrame::FollowTheBorder() {
    const int32_t borderWidth = platform::ToInt32(Width() - ScaleX(ScaleWidth(), ScaleMode(), runtime::ScaleTwips));
    const int32_t borderHeight =
        platform::ToInt32(Height() - ScaleY(ScaleHeight(), ScaleMode(), runtime::ScaleTwips));
    const int32_t grownWidth = borderWidth - MeasuredBorderWidth;
    const int32_t grownHeight = borderHeight - MeasuredBorderHeight;
    if (grownWidth == 0 && grownHeight == 0) return;
    FrameExtraWidth += grownWidth;
    CloseButtonInset += grownWidth;
    FrameExtraHeight += grownHeight;
    MeasuredBorderWidth = borderWidth;
    MeasuredBorderHeight = borderHeight;
    // Placed wholly on the screen, it stays so with the border round it.
    const runtime::ScreenObject& screen = runtime::Screen();
    const float left = BackOnScreen(Left(), Width(), screen.Width(), static_cast<float>(std::max(0, grownWidth)));
    const float top = BackOnScreen(Top(), Height(), screen.Height(), static_cast<float>(std::max(0, grownHeight)));
    if (left != Left() || top != Top()) Move(left, top);
}

void GrabFrame::HandleResize() {
    FollowTheBorder();
    // "X" keeps its distance to the right edge; narrower than this it would lie over "Grab".
    const float minimumWidth =
        std::max(kMinimumWidth, grabButton.Left() + grabButton.Width() + static_cast<float>(CloseButtonInset));
    if (Width() < minimumWidth) SetWidth(minimumWidth);
    if (Height() < kMinimumHeight) SetHeight(kMinimumHeight);
    markedRectangle.SetWidth(Width() - static_cast<float>(FrameExtraWidth));
    markedRectangle.SetHeight(Height() - static_cast<float>(FrameExtraHeight));
    closeButton.SetLeft(Width() - static_cast<float>(CloseButtonInset));
    stripBackground.SetWidth(Width());
    dragStrip.SetWidth(Width());
}

void GrabFrame::HandleUnload() { target_.grabFrameOpen = false; }

// The frame goes where the pointer has gone since the press, both measured
// on the screen: the pointer's place in the strip is measured from where the
// window system has the frame, which lags behind the moves a window manager
// has yet to carry out, and some window managers apply only part of a move
// asked for in two steps or place a frame-inclusive position a pixel off. So
// the client area is asked for where the display had it at the press plus
// the pointer's way, in one request; a display that cannot place client
// areas gets the form's own move.
void GrabFrame::BeginFrameDrag(float x, float y) {
    FrameDragStartX = platform::ToInt32(x);
    FrameDragStartY = platform::ToInt32(y);
    const runtime::PointerPlace pointer = runtime::PointerAtMouseEvent();
    FrameDragPointerX = pointer.x;
    FrameDragPointerY = pointer.y;
    FrameDragLeft = Left();
    FrameDragTop = Top();
    display::RECT client;
    FrameDragOnDisplay = display::GetClientScreenRect(hWnd(), &client);
    FrameDragClientX = client.left;
    FrameDragClientY = client.top;
    FrameDragActive = true;
}

void GrabFrame::ContinueFrameDrag(float, float) {
    if (FrameDragActive) FollowThePointer();
}

// Where the button is let go is where the frame stays, whatever moves went before.
void GrabFrame::EndFrameDrag() {
    if (FrameDragActive) FollowThePointer();
    FrameDragActive = false;
}

void GrabFrame::FollowThePointer() {
    const runtime::PointerPlace pointer = runtime::PointerAtMouseEvent();
    const float movedX = pointer.x - FrameDragPointerX, movedY = pointer.y - FrameDragPointerY;
    if (FrameDragOnDisplay) {
        const runtime::DisplayScale& scale = runtime::CurrentDisplayScale();
        if (display::MoveClientArea(hWnd(), FrameDragClientX + scale.NearestPixels(movedX),
                                    FrameDragClientY + scale.NearestPixels(movedY))) {
            return;
        }
    }
    Move(FrameDragLeft + movedX, FrameDragTop + movedY);
}

void GrabFrame::CloseFrame() { Unload(); }

}  // namespace tarnvel
