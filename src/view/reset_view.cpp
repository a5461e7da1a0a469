#include "view/reset_view.h"

namespace tarnvel {

void ResetView(ImageView& view) {
    if (!view.originalGrab.Picture().Handle()) return;
    view.pictureView.SetPicture(view.originalGrab.Image());
    view.sizeMaster.SetPicture(view.originalGrab.Image());
}

}  // namespace tarnvel
