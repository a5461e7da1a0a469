#pragma once
// Dragging the image: any mouse button moves pic1, with no limits.

#include <cstdint>

#include "runtime/picture_box.h"
#include "view/tips_panel.h"

namespace tarnvel {

class ViewDrag {
public:
    // x and y: the pointer in pic1's own client coordinates, twips.
    void pic1_MouseDown(float x, float y);
    // Moves pic1 by how far the pointer is from where it went down; the
    // tips panel goes away on every move over the image, dragging or not.
    void pic1_MouseMove(runtime::PictureBox& pic1, TipsPanel& tips, float x, float y);
    void pic1_MouseUp();

    bool ViewDragActive = false;
    int32_t ViewDragStartX = 0;
    int32_t ViewDragStartY = 0;
};

}  // namespace tarnvel
