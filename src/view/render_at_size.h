#pragma once
// RenderAtSize: draws pic1 anew at a given outer size from the sizing master
// pSize, and re-bases pSize on the result.

#include <cstdint>

#include "view/image_view.h"

namespace tarnvel {

// width, height: pic1's new outer size, twips. Nothing happens when pic1
// holds no picture. The whole master is scaled to fill the client area,
// each axis on its own: area averaging where it shrinks, bilinear where it
// grows, pixel for pixel where the size stays.
//
// A client area below one pixel is made one pixel. A size the view cannot
// hold, or memory that runs out on the way, leaves the view as it was and
// says so in a message.
void RenderAtSize(ImageView& view, int32_t width, int32_t height);

}  // namespace tarnvel
