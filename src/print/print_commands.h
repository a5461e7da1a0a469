#pragma once
// The two commands of the "&Print" submenu, on the view's shown image.

#include "runtime/picture_box.h"

namespace tarnvel {

// "Print" (printItem): pictureView's Image at its own size; any failure shows
// "Failed print".
void PrintNormal(runtime::PictureBox& pictureView);

// "Print (page size)" (printToFitItem): pictureView's Image fitted to the page, then
// EndDoc once more, which finds no job. A failure before the painting, or of
// that last EndDoc, shows "Failed print" too.
void PrintToFit(runtime::PictureBox& pictureView);

}  // namespace tarnvel
