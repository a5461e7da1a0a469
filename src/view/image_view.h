#pragma once
// The image view's state: the four picture boxes of the main window in their
// roles, and the size of the current grab.
//
//   pic1            the shown image
//   pSize           the sizing master that stretch and zoom render from
//   pb              the grab as taken, for Reset
//   picImageEffect  scratch surface of the quarter turn
//
// The boxes belong to the main window; the view only refers to them.

#include <cstdint>

#include "runtime/picture_box.h"

namespace tarnvel {

class ImageView {
public:
    ImageView(runtime::PictureBox& pic1, runtime::PictureBox& pSize, runtime::PictureBox& pb,
              runtime::PictureBox& picImageEffect);
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    runtime::PictureBox& pic1;
    runtime::PictureBox& pSize;
    runtime::PictureBox& pb;
    runtime::PictureBox& picImageEffect;

    // Size of the current grab in whole twips; set by every grab.
    int32_t GrabWidth = 0;
    int32_t GrabHeight = 0;
};

}  // namespace tarnvel
