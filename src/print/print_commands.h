#pragma once
// The two commands of the "&Print" submenu, on the view's shown image.

#include "runtime/picture_box.h"

namespace tarnvel {

// "Print" (printItem): pic1's Image at its own size; any failure shows
// "Failed print".
void PrintNormal(runtime::PictureBox& pic1);

// "Print (page size)" (printToFitItem): pic1's Image fitted to the page, then
// EndDoc once more, which finds no job. A failure before the painting, or of
// that last EndDoc, shows "Failed print" too.
void PrintToFit(runtime::PictureBox& pic1);

}  // namespace tarnvel
