#include "effects/effects.h"

#include <exception>

#include "effects/quarter_turn.h"
#include "gdi/gdi.h"
#include "numbers/numbers.h"
#include "numbers/runtime_error.h"
#include "runtime/message_box.h"

namespace tarnvel {

float EffectAngle = 0.0f;

namespace {

// What failed and, where known, why; the turn ends there and the view keeps what it holds.
void ShowFailure(const std::exception& error) {
    runtime::MsgBox(platform::TellFailure(error, "The picture could not be turned.").Lines(), runtime::MsgOkOnly);
}

// The surface memory behind a box's dc, for writing or for reading only.
gdi::PixelBuffer SurfacePixels(gdi::HDC dc, bool forWriting) {
    const gdi::HBITMAP surface = gdi::GetSelectedBitmap(dc);
    gdi::PixelBuffer pixels;
    const bool got = forWriting ? gdi::GetBitmapPixels(surface, pixels)
                                : gdi::GetBitmapPixelsForReading(surface, pixels);
    if (!got) throw platform::RuntimeError::OutOfMemory();
    if (pixels.format != gdi::PixelFormat::Bgrx32) throw platform::RuntimeError::InvalidProcedureCall();
    return pixels;
}

}  // namespace

void ApplyEffect(runtime::PictureBox& shown, runtime::PictureBox& scratch, int32_t effectNumber) {
    RunEffect(effectNumber, shown, scratch);
    shown.SetPicture(shown.Image());
}

void RunEffect(int32_t effectNumber, runtime::PictureBox& view, runtime::PictureBox& scratch) {
    try {
        const bool scratchAutoSize = scratch.AutoSize();
        scratch.SetAutoSize(true);
        // Both sides at once: one new surface instead of two.
        scratch.Move(scratch.Left(), scratch.Top(), view.Width(), view.Height());
        scratch.SetPicture(view.Image());
        view.SetPicture({});
        if (effectNumber == kRotationEffect) RotatePicture(scratch, view, EffectAngle);
        scratch.SetAutoSize(scratchAutoSize);
    } catch (const std::exception& error) {
        ShowFailure(error);
    }
}

void RotatePicture(runtime::PictureBox& source, runtime::PictureBox& destination, float& angle) {
    bool uncleared = false;
    try {
        const float degrees = angle;
        const bool quarterTurn = degrees == 90.0f || degrees == 270.0f;
        if (quarterTurn) {
            const float oldWidth = destination.Width();
            destination.Move(destination.Left(), destination.Top(), destination.Height(),
                             static_cast<float>(platform::RoundHalfEven(oldWidth)));
        }
        angle = platform::ToSingle(angle * (3.14159265358979 / 180));

        // Every result pixel is fetched straight from the scratch's memory:
        // an exact quarter turn keeps every pixel of the picture. The view's
        // memory is taken first, since making it its own may move it.
        // A quarter turn that fills the view writes every pixel of it, so
        // the view's surface is not cleared for it first.
        uncleared = quarterTurn && source.ClientHeightPixels() >= destination.ClientWidthPixels() &&
                    source.ClientWidthPixels() >= destination.ClientHeightPixels();
        const gdi::PixelBuffer target =
            SurfacePixels(uncleared ? destination.hDCForOverwrite() : destination.hDC(), true);
        const gdi::PixelBuffer picture = SurfacePixels(source.hDC(), false);
        if (quarterTurn) {
            TurnQuarter(picture, target, degrees == 270.0f ? QuarterTurn::Clockwise : QuarterTurn::Anticlockwise);
        } else {
            TurnAboutCentre(picture, target, angle);
        }
        uncleared = false;
        destination.Refresh();
    } catch (const std::exception& error) {
        if (uncleared) destination.Cls();
        ShowFailure(error);
    }
}

}  // namespace tarnvel
