#include "effects/mirror_flip.h"

#include "gdi/gdi.h"
#include "runtime/picture_box.h"

namespace tarnvel {

namespace {

// Which way the source rectangle runs.
struct FlipAxes {
    bool backwardsAcross;  // right to left
    bool backwardsDown;    // bottom to top
};

void PaintViewFlipped(ImageView& view, FlipAxes axes) {
    runtime::PictureBox& pic1 = view.pic1;
    const ole::PictureRef picture = pic1.Picture();
    if (!picture.Handle()) return;
    // A view squeezed inside its border shows no pixel to flip; its Image
    // would be no picture, and the picture would be lost.
    if (pic1.ClientWidthPixels() == 0 || pic1.ClientHeightPixels() == 0) return;

    const float SW = pic1.ScaleWidth();
    const float SH = pic1.ScaleHeight();
    const float x2 = axes.backwardsAcross ? SW : 0.0f;
    const float y2 = axes.backwardsDown ? SH : 0.0f;
    const float width2 = axes.backwardsAcross ? -SW : SW;
    const float height2 = axes.backwardsDown ? -SH : SH;
    pic1.PaintPicture(picture, 0, 0, SW, SH, x2, y2, width2, height2, gdi::SRCCOPY);

    pic1.SetPicture(pic1.Image());
    view.pSize.SetPicture(pic1.Image());
}

}  // namespace

void FlipHorizontal(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = true, .backwardsDown = false}); }

void FlipVertical(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = false, .backwardsDown = true}); }

void RotateHalfTurn(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = true, .backwardsDown = true}); }

}  // namespace tarnvel
