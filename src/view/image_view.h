#pragma once
// The image view's state: the four picture boxes of the main window in their
// roles, and the size of the current grab.
//
//   pictureView            the shown image
//   sizeMaster           the sizing master that stretch and zoom render from
//   originalGrab              the grab as taken, for Reset
//   turnScratch  scratch surface of the quarter turn
//
// The boxes belong to the main window; the view only refers to them.

#include <cstdint>

#include "runtime/picture_box.h"

namespace tarnvel {

class ImageView {
public:
    ImageView(runtime::PictureBox& pictureView, runtime::PictureBox& sizeMaster, runtime::PictureBox& originalGrab,
              runtime::PictureBox& turnScratch);
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    runtime::PictureBox& pictureView;
    runtime::PictureBox& sizeMaster;
    runtime::PictureBox& originalGrab;
    runtime::PictureBox& turnScratch;

    // Size of the current grab in whole twips; set by every grab.
    int32_t GrabWidth = 0;
    int32_t GrabHeight = 0;
};

}  // namespace tarnvel
