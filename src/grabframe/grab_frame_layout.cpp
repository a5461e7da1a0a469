#include "grabframe/grab_frame_layout.h"

#include <algorithm>

#include "runtime/colors.h"
#include "runtime/font.h"
#include "runtime/mouse_pointer.h"
#include "runtime/screen.h"
#include "runtime/sizing_border.h"
#include "view/window_look.h"

namespace tarnvel {

namespace {

constexpr runtime::Color kStripBorder = 0x00008080;
constexpr runtime::Color kHatch = kLightGrey;

// As near its wanted place as the screen allows: wholly on it where it fits,
// its top-left corner on the screen where it does not.
float OnScreen(float wanted, float size, float screenSize) {
    return std::max(0.0f, std::min(wanted, screenSize - size));
}

}  // namespace

void LayOutGrabFrame(GrabFrame& form) {
    // A sizable tool window without caption, control box or buttons: no title bar at all.
    form.SetBorderStyle(runtime::FormBorderSizableTool);
    form.SetCaption("");
    form.SetControlBox(false);
    form.SetMinButton(false);
    form.SetMaxButton(false);
    form.SetShowInTaskbar(false);
    form.SetBackColor(kWhite);
    form.SetClientSize(kFrameClientWidth, kFrameClientHeight);
    // The design places the client area; the frame around it is what the platform draws.
    const float frameLeft = (form.Width() - form.ScaleWidth()) / 2;
    const float frameTop = form.Height() - form.ScaleHeight() - frameLeft;
    // On a small screen the design place lies off it: moved just far enough to be wholly on it.
    const runtime::ScreenObject& screen = runtime::Screen();
    form.Move(OnScreen(kFrameClientLeft - frameLeft, form.Width(), screen.Width()),
              OnScreen(kFrameClientTop - frameTop, form.Height(), screen.Height()));
    // Without a title bar the window manager may draw no border to drag.
    runtime::AddSizingBorder(form);

    form.closeButton.Move(2400, 30, 160, 195);
    form.closeButton.SetCaption("X");
    ShowsCanClick(form.closeButton);

    form.grabButton.Move(195, 30, 495, 255);
    form.grabButton.SetCaption("Grab");
    runtime::Font bold;
    bold.Bold = true;
    form.grabButton.SetFont(bold);
    form.grabButton.SetBackStyle(0);
    ShowsCanClick(form.grabButton);

    form.dragStrip.Move(0, 0, 2295, 255);
    form.dragStrip.SetCaption("");
    form.dragStrip.SetBackStyle(0);

    form.stripBackground.Move(0, 0, 2655, 255);
    form.stripBackground.SetShape(runtime::ShapeRoundedRectangle);
    form.stripBackground.SetBackStyle(runtime::BackOpaque);
    form.stripBackground.SetBackColor(runtime::SystemColorTooltipBackground);
    form.stripBackground.SetBorderColor(kStripBorder);

    form.markedRectangle.Move(120, 360, 2400, 2010);
    form.markedRectangle.SetShape(runtime::ShapeRectangle);
    form.markedRectangle.SetBorderColor(kBlack);
    form.markedRectangle.SetBackStyle(runtime::BackOpaque);
    form.markedRectangle.SetBackColor(kWhite);
    form.markedRectangle.SetFillStyle(runtime::FillDiagonalCross);
    form.markedRectangle.SetFillColor(kHatch);
}

}  // namespace tarnvel
