#pragma once
// One 24-bit DIB section selected into a memory device context of its own, so
// its pixels can be drawn into with blits and read in place by the JPEG writer.

#include <cstdint>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace tarnvel {

class cDIBSection {
public:
    cDIBSection() = default;
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;
    ~cDIBSection();

    // Writes the header for the size and makes the section on lhDC.
    bool CreateDIB(gdi::HDC lhDC, int32_t lWidth, int32_t lHeight, gdi::HBITMAP& hDib);
    // The whole picture, converted to 24 bits. Reports nothing: a failure,
    // in making the section or in filling it, shows as a bits pointer of 0.
    void CreateFromPicture(const ole::PictureRef& picThis);
    void CreateFromPicture(ole::IPictureDisp* picThis);
    bool Create(int32_t lWidth, int32_t lHeight);
    int32_t BytesPerScanLine() const;
    int32_t Width() const { return header_.biWidth; }
    int32_t Height() const { return header_.biHeight; }
    // A negative width or height stands for the section's own. False when the copy failed.
    bool LoadPictureBlt(gdi::HDC lhDC, int32_t lSrcLeft, int32_t lSrcTop, int32_t lSrcWidth, int32_t lSrcHeight,
                        uint32_t eRop);
    uint8_t* DIBSectionBitsPtr() const { return bits_; }
    void ClearUp();

    // The header as CreateDIB last wrote it.
    const gdi::BITMAPINFOHEADER& Header() const { return header_; }

private:
    gdi::BITMAPINFOHEADER header_{};
    gdi::HDC memoryDC_;
    gdi::HBITMAP dib_;
    gdi::HBITMAP displacedBitmap_;
    uint8_t* bits_ = nullptr;
};

}  // namespace tarnvel
