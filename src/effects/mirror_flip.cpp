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
    runtime::PictureBox& pictureView = view.pictureView;
    const ole::PictureRef picture = pictureView.Picture();
    if (!picture.Handle()) return;
    // A view squeezed inside its border shows no pixel to flip; its Image
    // would be no picture, and the picture would be lost.
    if (pictureView.ClientWidthPixels() == 0 || pictureView.ClientHeightPixels() == 0) return;

    const float SW = pictureView.ScaleWidth();
    const float SH = pictureView.ScaleHeight();
    const float x2 = axes.backwardsAcross ? SW : 0.0f;
    const float y2 = axes.backwardsDown ? SH : 0.0f;
    const float width2 = axes.backwardsAcross ? -SW : SW;
    const float height2 = axes.backwardsDown ? -SH : SH;
    pictureView.PaintPicture(picture, 0, 0, SW, SH, x2, y2, width2, height2, gdi::SRCCOPY);

    pictureView.SetPicture(pictureView.Image());
    view.sizeMaster.SetPicture(pictureView.Image());
}

}  // namespace

void FlipHorizontal(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = true, .backwardsDown = false}); }

void FlipVertical(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = false, .backwardsDown = true}); }

void RotateHalfTurn(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = true, .backwardsDown = true}); }

}  // namespace tarnvel
