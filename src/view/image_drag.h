#pragma once
// Dragging the image: any mouse button moves pictureView, with no limits.

#include <cstdint>

#include "runtime/picture_box.h"
#include "view/tips_panel.h"

namespace tarnvel {

class ViewDrag {
public:
    // x and y: the pointer in pictureView's own client coordinates, twips.
    void Press(float x, float y);
    // Moves pictureView by how far the pointer is from where it went down; the
    // tips panel goes away on every move over the image, dragging or not.
    void Move(runtime::PictureBox& pictureView, TipsPanel& tips, float x, float y);
    void Release();

    bool ViewDragActive = false;
    int32_t ViewDragStartX = 0;
    int32_t ViewDragStartY = 0;
};

}  // namespace tarnvel
