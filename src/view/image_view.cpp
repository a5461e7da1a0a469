#include "view/image_view.h"

namespace tarnvel {

ImageView::ImageView(runtime::PictureBox& pictureView, runtime::PictureBox& sizeMaster, runtime::PictureBox& originalGrab,
                     runtime::PictureBox& turnScratch)
    : pictureView(pictureView), sizeMaster(sizeMaster), originalGrab(originalGrab), turnScratch(turnScratch) {}

}  // namespace tarnvel
