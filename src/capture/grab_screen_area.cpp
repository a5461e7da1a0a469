/*
 * Copies a rectangle of the desktop into a 32-bit picture, or throws an error that says why it
 * could not. The copy runs while the program's own windows are left out, then the result is
 * converted if needed, gets the pointer if chosen, and its area is remembered for the next
 * defined-size prompt. The display layer keeps a refusal until it is taken, so it is taken once
 * before the copy and once after.
 */
#include "capture/grab_screen_area.h"

#include <optional>
#include <string>
#include <utility>

#include "capture/grab_choices.h"
#include "capture/grab_failure.h"
#include "capture/grab_window_region.h"
#include "capture/own_windows_left_out.h"
#include "capture/pointer_on_grab.h"
#include "display/display.h"
#include "gdi/gdi.h"

namespace tarnvel {

namespace {

// A memory dc with one bitmap selected, given back on every way out.
class SelectedBitmap {
public:
    // If either the dc or the selection fails, replaced_ stays empty and Ready() is false.
    explicit SelectedBitmap(gdi::HBITMAP bitmap) : dc_(gdi::CreateCompatibleDC(gdi::HDC())) {
        if (dc_) replaced_ = gdi::SelectObject(dc_, bitmap);
    }
    ~SelectedBitmap() {
        // The earlier bitmap goes back before the dc is deleted, which releases ours from the dc.
        if (replaced_) gdi::SelectObject(dc_, replaced_);
        if (dc_) gdi::DeleteDC(dc_);
    }
    // Not copyable, since two owners would delete the same dc twice.
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    bool Ready() const { return bool(replaced_); }
    gdi::HDC Dc() const { return dc_; }

private:
    gdi::HDC dc_;
    gdi::HGDIOBJ replaced_;
};

// False also when the pixels cannot be read at all; such a picture then takes the conversion path.
bool HasTrueColour(const ole::PictureRef& picture) {
    gdi::PixelBuffer pixels;
    return gdi::GetBitmapPixelsForReading(picture.Handle(), pixels) && pixels.format == gdi::PixelFormat::Bgrx32;
}

// The stamp and the view draw on 32-bit pixels; a palette display's grab is
// turned into them through its colour table.
ole::PictureRef InTrueColour(ole::PictureRef picture, const ScreenArea& area) {
    // The usual case: a picture already in 32 bits is returned without a second copy.
    if (HasTrueColour(picture)) return picture;
    const gdi::HBITMAP colours = gdi::CreateBitmapForOverwrite(gdi::PixelFormat::Bgrx32, area.width, area.height);
    if (!colours) throw NoMemoryForGrab(area.width, area.height);
    bool copied = false;
    {
        // The inner scope ends both selections before the code below deletes or wraps the new
        // bitmap; GDI does not delete a bitmap that is still selected into a dc.
        SelectedBitmap from(picture.Handle());
        SelectedBitmap to(colours);
        copied = from.Ready() && to.Ready() &&
                 gdi::BitBlt(to.Dc(), 0, 0, area.width, area.height, from.Dc(), 0, 0, gdi::SRCCOPY);
    }
    if (!copied) {
        gdi::DeleteObject(colours);
        throw NoMemoryForGrab(area.width, area.height);
    }
    ole::PictureRef converted = WrapBitmapAsPicture(colours, gdi::HPALETTE());
    if (!converted) throw NoMemoryForGrab(area.width, area.height);
    return converted;
}

// Empty until a grab succeeds, then overwritten by each later success.
std::optional<ScreenArea>& LastArea() {
    static std::optional<ScreenArea> area;
    return area;
}

}  // namespace

std::optional<ScreenArea> LastGrabbedArea() { return LastArea(); }

ScreenArea WholeScreen() {
    display::RECT screen;
    // A failed read gives an empty area, which GrabDefinedSize recognises by its width or height
    // of 0.
    if (!display::GetWindowRect(display::GetDesktopWindow(), &screen)) return {};
    return {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top};
}

ole::PictureRef GrabScreenArea(const ScreenArea& area) {
    // A refusal from before is not this grab's.
    display::TakeScreenRefusal();
    RegionCopyFailure failure = RegionCopyFailure::None;
    const GrabChoices& choices = CurrentGrabChoices();
    ole::PictureRef picture;
    {
        // The desktop copy leaves our see-through windows out of the picture, and the others when asked.
        const OwnWindowsLeftOut leftOut(choices.hideOwnWindows);
        picture =
            GrabWindowRegion(display::GetDesktopWindow(), 0, area.left, area.top, area.width, area.height, &failure);
    }
    // Taken whether or not there is a picture, so that it does not linger. With a picture in hand
    // it is ignored.
    const std::optional<std::string> refusal = display::TakeScreenRefusal();
    if (picture) {
        // Conversion comes first, so the pointer is drawn on 32-bit pixels.
        ole::PictureRef grab = InTrueColour(std::move(picture), area);
        if (choices.includePointer) DrawPointerOnGrab(grab, area);
        // Set only after the steps that can throw, so a failed grab leaves the previous area in
        // place.
        LastArea() = area;
        return grab;
    }
    // The desktop's own reason wins over the general failure code.
    if (refusal) throw ScreenRefused(*refusal);
    switch (failure) {
        case RegionCopyFailure::NoMemory: throw NoMemoryForGrab(area.width, area.height);
        case RegionCopyFailure::EmptyArea: throw NothingToGrab();
        // These have no more exact error and fall through to ScreenNotRead.
        case RegionCopyFailure::NoSurface:
        case RegionCopyFailure::NotRead:
        case RegionCopyFailure::None: break;
    }
    throw ScreenNotRead();
}

}  // namespace tarnvel
