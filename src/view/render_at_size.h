#pragma once
// RenderAtSize: draws pictureView anew at a given outer size from the sizing master
// sizeMaster, and re-bases sizeMaster on the result.

#include <cstdint>

#include "view/image_view.h"

namespace tarnvel {

// width, height: pictureView's new outer size, twips. Nothing happens when pictureView
// holds no picture. The whole master is scaled to fill the client area,
// each axis on its own: area averaging where it shrinks, bilinear where it
// grows, pixel for pixel where the size stays.
//
// A client area below one pixel is made one pixel. A size the view cannot
// hold, or memory that runs out on the way, leaves the view as it was and
// says so in a message.
void RenderAtSize(ImageView& view, int32_t width, int32_t height);

}  // namespace tarnvel
