#include "effects/rotate_view.h"

#include "effects/effects.h"
#include "runtime/picture_box.h"
#include "runtime/units.h"

namespace tarnvel {

void RotateView(ImageView& view, int16_t angle) {
    if (!view.pic1.Picture().Handle()) return;
    // A view squeezed inside its border shows no pixel to turn; turning it
    // would only lose its picture.
    if (view.pic1.ClientWidthPixels() == 0 || view.pic1.ClientHeightPixels() == 0) return;
    EffectAngle = angle;
    view.pic1.SetScaleMode(runtime::ScalePixels);
    ApplyEffect(view, kRotationEffect);
    view.pic1.SetScaleMode(runtime::ScaleTwips);
    view.picImageEffect.SetPicture({});
    view.pSize.SetPicture(view.pic1.Image());
}

void RotateClockwise(ImageView& view) { RotateView(view, kClockwiseAngle); }

void RotateAnticlockwise(ImageView& view) { RotateView(view, kAnticlockwiseAngle); }

}  // namespace tarnvel
