#pragma once
// The area grab frame: a topmost, see-through window laid over the screen to
// pick the area to grab. Its red inside is the colour key, so the user sees
// the screen through the grey cross-hatch of s1; the strip along its top moves
// it, "Grab" copies what lies under s1 into the main window's view.

#include <cstdint>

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
};

class Form2 : public runtime::Form {
public:
    explicit Form2(GrabFrameTarget target);

    // Makes the window see-through where it is pure red. A display without
    // see-through windows leaves it opaque.
    void DarkMe();

    // ---- controls, bottom first (later ones lie on top) ----
    runtime::Shape& s1 = Add<runtime::Shape>("s1");
    runtime::Shape& s2 = Add<runtime::Shape>("s2");
    runtime::Label& Label2 = Add<runtime::Label>("Label2");
    runtime::Label& Label1 = Add<runtime::Label>("Label1");
    runtime::CommandButton& xButton = Add<runtime::CommandButton>("xButton");

    // ---- state ----
    int32_t FrameExtraWidth = 0;   // Width - s1.Width, measured at load (twips)
    int32_t FrameExtraHeight = 0;  // Height - s1.Height
    int32_t CloseButtonInset = 0;  // Width - xButton.Left
    // What the window manager's border added to the client area when the three were measured (twips).
    int32_t MeasuredBorderWidth = 0;
    int32_t MeasuredBorderHeight = 0;
    bool FrameDragActive = false;
    int32_t FrameDragStartX = 0;   // where the strip was pressed, in its own twips
    int32_t FrameDragStartY = 0;

private:
    void Form_Load();
    void Form_Resize();
    void FollowTheBorder();
    void Form_Unload();
    void PlaceFrameTopmost();
    void Label1_Click();
    void Label2_MouseDown(float x, float y);
    void Label2_MouseMove(float x, float y);
    void Label2_MouseUp();
    void xButton_Click();

    GrabFrameTarget target_;
};

}  // namespace tarnvel
