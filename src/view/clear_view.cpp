#include "view/clear_view.h"

#include "ole/picture.h"

namespace tarnvel {

void ClearView(ImageView& view) {
    runtime::PictureBox& pic1 = view.pic1;
    pic1.SetPicture(ole::PictureRef());
    pic1.SetWidth(1);
    pic1.SetHeight(1);
    pic1.SetLeft(-10);
    pic1.SetVisible(false);
}

}  // namespace tarnvel
