#include "effects/rotate_view.h"

#include "effects/effects.h"
#include "runtime/picture_box.h"
#include "runtime/units.h"

namespace tarnvel {

void RotateView(ImageView& view, int16_t angle) {
    if (!view.pictureView.Picture().Handle()) return;
    // A view squeezed inside its border shows no pixel to turn; turning it
    // would only lose its picture.
    if (view.pictureView.ClientWidthPixels() == 0 || view.pictureView.ClientHeightPixels() == 0) return;
    EffectAngle = angle;
    view.pictureView.SetScaleMode(runtime::ScalePixels);
    ApplyEffect(view, kRotationEffect);
    view.pictureView.SetScaleMode(runtime::ScaleTwips);
    view.turnScratch.SetPicture({});
    view.sizeMaster.SetPicture(view.pictureView.Image());
}

void RotateClockwise(ImageView& view) { RotateView(view, kClockwiseAngle); }

void RotateAnticlockwise(ImageView& view) { RotateView(view, kAnticlockwiseAngle); }

}  // namespace tarnvel
