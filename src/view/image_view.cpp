#include "view/image_view.h"

namespace tarnvel {

ImageView::ImageView(runtime::PictureBox& pic1, runtime::PictureBox& pSize, runtime::PictureBox& pb,
                     runtime::PictureBox& picImageEffect)
    : pic1(pic1), pSize(pSize), pb(pb), picImageEffect(picImageEffect) {}

}  // namespace tarnvel
