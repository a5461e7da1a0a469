#pragma once
// The two commands of the "&Print" submenu, on the view's shown image.

#include "runtime/picture_box.h"

namespace tarnvel {

// "Print" (printItem): pictureView's Image at its own size; any failure shows
// "Failed print". A picture larger than the page prints what fits, then one
// message says which part was not printed and that "Print (page size)" fits it.
void PrintNormal(runtime::PictureBox& pictureView);

// "Print (page size)" (printToFitItem): pictureView's Image fitted to the page, then
// EndDoc once more, which finds no job. A failure before the painting, or of
// that last EndDoc, shows "Failed print" too.
void PrintToFit(runtime::PictureBox& pictureView);

}  // namespace tarnvel
