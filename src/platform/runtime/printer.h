#pragma once
// The Printer object: the system's default printer. A print job opens with
// the first PaintPicture and EndDoc hands it to the print system, KillDoc
// drops it; either with no job open does nothing.
//
// Lengths are in the printer's ScaleMode (twips unless set); its pixels are
// the printer's own dots. Failures raise platform::RuntimeError: 484 when
// there is no default printer, 482 when the printer refuses, 481 for a
// picture that cannot be painted, 380 for a refused property value.

#include <cstdint>
#include <memory>

#include "ole/picture.h"

namespace runtime {

constexpr int16_t PrinterPortrait = 1;
constexpr int16_t PrinterLandscape = 2;

constexpr int32_t ErrorInvalidPicture = 481;
constexpr int32_t ErrorPrinter = 482;
constexpr int32_t ErrorNoPrinterInformation = 484;

// What a printer offers the program. The runtime's default printer is one;
// the rules that lay out a page work on any.
class PrinterObject {
public:
    virtual ~PrinterObject() = default;

    virtual int16_t Orientation() const = 0;
    virtual void SetOrientation(int16_t orientation) = 0;  // PrinterPortrait or PrinterLandscape
    virtual int16_t ScaleMode() const = 0;
    virtual void SetScaleMode(int16_t scaleMode) = 0;

    // The printable area of the page in the current orientation and ScaleMode.
    virtual float ScaleWidth() = 0;
    virtual float ScaleHeight() = 0;
    // A horizontal (X) or vertical (Y) length from one unit code to another.
    virtual float ScaleX(float width, int16_t fromScale, int16_t toScale) = 0;
    virtual float ScaleY(float height, int16_t fromScale, int16_t toScale) = 0;

    // The picture with its top-left at (x, y) of the printable area: at its
    // own physical size, or stretched to width by height. The page clips it.
    virtual void PaintPicture(const ole::PictureRef& picture, float x, float y) = 0;
    virtual void PaintPicture(const ole::PictureRef& picture, float x, float y, float width, float height) = 0;

    // Ends the job and hands it to the print system; nothing without a job.
    virtual void EndDoc() = 0;
    // Drops the job unprinted; nothing without a job. Never fails.
    virtual void KillDoc() noexcept = 0;
};

// The one Printer object (the default printer). Painting needs the Application.
PrinterObject& Printer();

// Ends the Printer object (tests start afresh); a job still open is handed on.
void ResetPrinter();

}  // namespace runtime
