/*
 * Turns the view's picture through ApplyEffect, with the angle handed over in the shared
 * EffectAngle.
 */
#include "effects/rotate_view.h"

#include "effects/effects.h"
#include "runtime/picture_box.h"
#include "runtime/units.h"

namespace tarnvel {

void RotateView(ImageView& view, int16_t angle) {
    view.ChangeShownPicture([angle](runtime::PictureBox& shown, runtime::PictureBox& scratch) {
        // Set anew for each turn, since RotatePicture leaves radians behind: 90 becomes about
        // 1.57.
        EffectAngle = angle;
        shown.SetScaleMode(runtime::ScalePixels);
        ApplyEffect(shown, scratch, kRotationEffect);
        shown.SetScaleMode(runtime::ScaleTwips);
        scratch.SetPicture({});
    });
}

void RotateClockwise(ImageView& view) { RotateView(view, kClockwiseAngle); }

void RotateAnticlockwise(ImageView& view) { RotateView(view, kAnticlockwiseAngle); }

}  // namespace tarnvel
