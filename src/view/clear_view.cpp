/*
 * Empties and hides pictureView; without a picture handle, RenderAtSize and ChangeShownPicture
 * then return at once.
 */
#include "view/clear_view.h"

#include "ole/picture.h"

namespace tarnvel {

void ClearView(ImageView& view) {
    runtime::PictureBox& pictureView = view.pictureView;
    pictureView.SetPicture(ole::PictureRef());
    pictureView.SetWidth(1);
    pictureView.SetHeight(1);
    pictureView.SetLeft(-10);
    pictureView.SetVisible(false);
}

}  // namespace tarnvel
