#pragma once
// The image view: the four picture boxes of the main window in their roles,
// and the size of the current grab.
//
//   pictureView   the shown image
//   sizeMaster    the sizing master that stretch and zoom render from
//   originalGrab  the grab as taken, for Reset
//   turnScratch   scratch surface of the quarter turn
//
// The boxes belong to the main window; the view only refers to them. A grab
// comes in through ShowGrab and an effect through ChangeShownPicture; only the
// view's own commands (this folder) work on the boxes themselves.

#include <cstdint>
#include <functional>

#include "ole/picture.h"
#include "runtime/picture_box.h"

namespace runtime {
class MenuItem;
}

namespace tarnvel {

// The size of a grab in whole twips: what a proportional stretch keeps.
struct GrabSize {
    int32_t width = 0;
    int32_t height = 0;
};

class ImageView {
public:
    ImageView(runtime::PictureBox& pictureView, runtime::PictureBox& sizeMaster, runtime::PictureBox& originalGrab,
              runtime::PictureBox& turnScratch);
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    // A new grab, stamped already: pictureView shows it at the view's place,
    // at its own pixel size inside the border; originalGrab keeps it for Reset
    // and sizeMaster for stretch and zoom. Raises platform::RuntimeError 7
    // for a grab larger than the view can hold, before the view changes.
    void ShowGrab(const ole::PictureRef& grab, GrabSize size);
    GrabSize Grab() const { return grab_; }
    // The outer height, twips, at which pictureView shows a grab of this many
    // pixels: the height the stamp's place is measured on.
    float HeightShowing(int32_t pixelHeight) const;
    // pictureView gets its border (the whole screen is grabbed with it while
    // ShowImageBorder is checked).
    void ShowBorder();

    // An effect on the shown picture (a turn, a mirror): change draws on the
    // shown box, with the hidden scratch box to work in, and leaves its
    // result as the shown box's picture; sizeMaster then takes it, and
    // originalGrab keeps the grab. Nothing happens on a view with no picture,
    // or one squeezed inside its border (no pixel to change).
    void ChangeShownPicture(
        const std::function<void(runtime::PictureBox& shown, runtime::PictureBox& scratch)>& change);

private:
    friend void ClearView(ImageView& view);
    friend void ResetView(ImageView& view);
    friend void ToggleBorder(ImageView& view, runtime::MenuItem& showBorderItem);
    friend void RenderAtSize(ImageView& view, int32_t width, int32_t height);
    friend void ZoomByPercent(ImageView& view, int32_t percent, bool grow);
    friend void ZoomToPercent(ImageView& view, int32_t percent);
    friend void ZoomCustom(ImageView& view);
    friend class ViewSnapshot;
    friend class StretchHandles;
    friend class ViewMouse;

    runtime::PictureBox& pictureView;
    runtime::PictureBox& sizeMaster;
    runtime::PictureBox& originalGrab;
    runtime::PictureBox& turnScratch;
    GrabSize grab_;
};

}  // namespace tarnvel
