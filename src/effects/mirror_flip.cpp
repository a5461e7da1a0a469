/*
 * Mirrors the view's picture, or turns it by 180 degrees, by painting it onto its own box with the
 * source rectangle running backwards. The public functions differ only in the axes they reverse.
 */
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
    view.ChangeShownPicture([axes](runtime::PictureBox& shown, runtime::PictureBox&) {
        const float SW = shown.ScaleWidth();
        const float SH = shown.ScaleHeight();
        // A reversed axis starts at the far edge with a negative extent: with SW = 100 the source
        // starts at 100 and runs -100.
        const float x2 = axes.backwardsAcross ? SW : 0.0f;
        const float y2 = axes.backwardsDown ? SH : 0.0f;
        const float width2 = axes.backwardsAcross ? -SW : SW;
        const float height2 = axes.backwardsDown ? -SH : SH;
        shown.PaintPicture(shown.Picture(), 0, 0, SW, SH, x2, y2, width2, height2, gdi::SRCCOPY);
        // Makes the painted surface the picture, so a second flip starts from this result.
        shown.SetPicture(shown.Image());
    });
}

}  // namespace

void FlipHorizontal(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = true, .backwardsDown = false}); }

void FlipVertical(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = false, .backwardsDown = true}); }

void RotateHalfTurn(ImageView& view) { PaintViewFlipped(view, {.backwardsAcross = true, .backwardsDown = true}); }

}  // namespace tarnvel
