#pragma once
// One 24-bit DIB section selected into a memory device context of its own, so
// its pixels can be drawn into with blits and read in place by the JPEG writer.

#include <cstdint>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace tarnvel {

class DibSection {
public:
    DibSection() = default;
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;
    ~DibSection();

    // Writes the header for the size and makes the section on dc.
    bool CreateSection(gdi::HDC dc, int32_t width, int32_t height, gdi::HBITMAP& dib);
    // The whole picture, converted to 24 bits. Reports nothing: a failure,
    // in making the section or in filling it, shows as a bits pointer of 0.
    void CreateFromPicture(const ole::PictureRef& pictureObject);
    void CreateFromPicture(ole::IPictureDisp* pictureObject);
    bool Create(int32_t width, int32_t height);
    int32_t BytesPerRow() const;
    int32_t Width() const { return header_.biWidth; }
    int32_t Height() const { return header_.biHeight; }
    // A negative width or height stands for the section's own. False when the copy failed.
    bool CopyFrom(gdi::HDC dc, int32_t sourceLeft, int32_t sourceTop, int32_t sourceWidth, int32_t sourceHeight,
                        uint32_t rop);
    uint8_t* Bits() const { return bits_; }
    void Release();

    // The header as CreateSection last wrote it.
    const gdi::BITMAPINFOHEADER& Header() const { return header_; }

private:
    gdi::BITMAPINFOHEADER header_{};
    gdi::HDC memoryDC_;
    gdi::HBITMAP dib_;
    gdi::HBITMAP displacedBitmap_;
    uint8_t* bits_ = nullptr;
};

}  // namespace tarnvel
