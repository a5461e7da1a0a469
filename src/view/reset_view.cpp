#include "view/reset_view.h"

namespace tarnvel {

void ResetView(ImageView& view) {
    if (!view.pb.Picture().Handle()) return;
    view.pic1.SetPicture(view.pb.Image());
    view.pSize.SetPicture(view.pb.Image());
}

}  // namespace tarnvel
