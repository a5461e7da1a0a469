#pragma once
// The area grab frame: a topmost, see-through window laid over the screen to
// pick the area to grab. Its red inside is the colour key, so the user sees
// the screen through the grey cross-hatch of markedRectangle; the strip along its top moves
// it, "Grab" copies what lies under markedRectangle into the main window's view.

#include <cstdint>
#include <functional>

#include "runtime/command_button.h"
#include "runtime/form.h"
#include "runtime/label.h"
#include "runtime/shape.h"
#include "view/image_view.h"

namespace tarnvel {

// What a grab writes into: the main window (restored from minimized or
// maximized) and its image view; and the shared GrabFrameOpen flag.
struct GrabFrameTarget {
    runtime::Form& mainWindow;
    ImageView& view;
    bool& grabFrameOpen;
    // Runs the grab after the delay the user chose; without it, at once.
    std::function<void(std::function<void()>)> afterDelay;
};

class GrabFrame : public runtime::Form {
public:
    explicit GrabFrame(GrabFrameTarget target);

    // Makes the window see-through where it is pure red. A display without
    // see-through windows leaves it opaque: false then.
    bool MakeSeeThrough();
    // Whether the load made it see-through.
    bool SeeThrough() const { return seeThrough_; }

    // ---- controls, bottom first (later ones lie on top) ----
    runtime::Shape& markedRectangle = Add<runtime::Shape>("markedRectangle");
    runtime::Shape& stripBackground = Add<runtime::Shape>("stripBackground");
    runtime::Label& dragStrip = Add<runtime::Label>("dragStrip");
    runtime::Label& grabButton = Add<runtime::Label>("grabButton");
    runtime::CommandButton& closeButton = Add<runtime::CommandButton>("closeButton");

    // ---- state ----
    int32_t FrameExtraWidth = 0;   // Width - markedRectangle.Width, measured at load (twips)
    int32_t FrameExtraHeight = 0;  // Height - markedRectangle.Height
    int32_t CloseButtonInset = 0;  // Width - closeButton.Left
    // What the window manager's border added to the client area when the three were measured (twips).
    int32_t MeasuredBorderWidth = 0;
    int32_t MeasuredBorderHeight = 0;
    bool FrameDragActive = false;
    int32_t FrameDragStartX = 0;   // where the strip was pressed, in its own twips
    int32_t FrameDragStartY = 0;
    // Where the pointer was on the screen at the press, and where the frame was (twips).
    float FrameDragPointerX = 0;
    float FrameDragPointerY = 0;
    float FrameDragLeft = 0;
    float FrameDragTop = 0;
    // Where the display had the client area at the press (pixels), when it can say.
    bool FrameDragOnDisplay = false;
    int32_t FrameDragClientX = 0;
    int32_t FrameDragClientY = 0;

private:
    bool seeThrough_ = false;

    void HandleLoad();
    void HandleResize();
    void FollowTheBorder();
    void HandleUnload();
    void PlaceFrameTopmost();
    void GrabMarkedArea();
    void BeginFrameDrag(float x, float y);
    void ContinueFrameDrag(float x, float y);
    void EndFrameDrag();
    void FollowThePointer();
    void CloseFrame();

    GrabFrameTarget target_;
};

}  // namespace tarnvel
