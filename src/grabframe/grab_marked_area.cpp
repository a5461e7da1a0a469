// grabButton Click: copies what lies under markedRectangle into the main window's view.

#include "capture/grab_window_region.h"
#include "capture/stamp_watermark.h"
#include "display/display.h"
#include "grabframe/grab_frame.h"
#include "grabframe/grab_rectangle.h"
#include "numbers/numbers.h"
#include "runtime/picture_box.h"
#include "runtime/screen.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

// What the box's border adds to its client area, twips.
float BorderWidth(const runtime::PictureBox& box) {
    return box.Width() - box.ScaleX(box.ScaleWidth(), box.ScaleMode(), runtime::ScaleTwips);
}

float BorderHeight(const runtime::PictureBox& box) {
    return box.Height() - box.ScaleY(box.ScaleHeight(), box.ScaleMode(), runtime::ScaleTwips);
}

// Where the client area is on the screen now, as the display has it; a
// display that cannot say gets the outer corner, not a guessed border.
ClientOrigin ClientAreaOrigin(const GrabFrame& frame) {
    display::RECT client;
    if (display::GetClientScreenRect(frame.hWnd(), &client)) return {client.left, client.top};
    return {runtime::WholePixels(frame.Left(), runtime::Screen().TwipsPerPixelX()),
            runtime::WholePixels(frame.Top(), runtime::Screen().TwipsPerPixelY())};
}

}  // namespace

void GrabFrame::GrabMarkedArea() {
    const display::HWND desktop = display::GetDesktopWindow();
    const GrabPixels area = GrabRectangle(ClientAreaOrigin(*this), markedRectangle.Left(), markedRectangle.Top(), markedRectangle.Width(), markedRectangle.Height(),
                                          runtime::Screen().TwipsPerPixelX(), runtime::Screen().TwipsPerPixelY());
    // The desktop copy leaves this see-through window out of the picture.
    ole::PictureRef picture = GrabWindowRegion(desktop, 0, area.left, area.top, area.width, area.height);
    if (!picture) return;  // the screen could not be read: the view stays as it was

    ImageView& view = target_.view;
    view.pictureView.SetPicture(picture);
    target_.mainWindow.SetWindowState(runtime::WindowNormal);
    view.pictureView.SetTop(600);
    view.pictureView.SetLeft(240);
    // markedRectangle's size, but measured inside pictureView's border and in whole grabbed
    // pixels: the outer size alone would crop the grab by the border, or add
    // an empty column when markedRectangle is a part pixel wider than the grab.
    const float twipsX = runtime::Screen().TwipsPerPixelX();
    const float twipsY = runtime::Screen().TwipsPerPixelY();
    view.pictureView.SetWidth(static_cast<float>(area.width) * twipsX + BorderWidth(view.pictureView));
    view.pictureView.SetHeight(static_cast<float>(area.height) * twipsY + BorderHeight(view.pictureView));
    view.pictureView.SetVisible(true);
    view.GrabWidth = platform::ToInt32(markedRectangle.Width());
    view.GrabHeight = platform::ToInt32(markedRectangle.Height());
    StampWatermark(view);
}

}  // namespace tarnvel
