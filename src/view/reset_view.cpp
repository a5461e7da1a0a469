#include "view/reset_view.h"

#include "view/grab_place.h"

namespace tarnvel {

void ResetView(ImageView& view) {
    if (!view.originalGrab.Picture().Handle()) return;
    view.pictureView.SetPicture(view.originalGrab.Image());
    view.sizeMaster.SetPicture(view.originalGrab.Image());
    // Only Clear hides the image; a grab brought back is one the user can see.
    if (!view.pictureView.Visible()) {
        view.pictureView.Move(kGrabLeft, kGrabTop);
        view.pictureView.SetVisible(true);
    }
}

}  // namespace tarnvel
