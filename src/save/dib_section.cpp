#include "save/dib_section.h"

#include "display/display.h"
#include "numbers/numbers.h"

namespace tarnvel {
namespace {

// The desktop's device context, released when the scope ends.
class DesktopDC {
public:
    DesktopDC() : window_(display::GetDesktopWindow()), dc_(display::GetDC(window_)) {}
    DesktopDC(const DesktopDC&) = delete;
    DesktopDC& operator=(const DesktopDC&) = delete;
    ~DesktopDC() { Release(); }
    gdi::HDC Get() const { return dc_; }
    void Release() {
        if (dc_) display::ReleaseDC(window_, dc_);
        dc_ = gdi::HDC();
    }

private:
    display::HWND window_;
    gdi::HDC dc_;
};

// A memory device context holding one selected bitmap; on every way out the
// displaced bitmap goes back and the context is deleted.
class MemoryDCWithBitmap {
public:
    explicit MemoryDCWithBitmap(gdi::HDC reference) : dc_(gdi::CreateCompatibleDC(reference)) {}
    MemoryDCWithBitmap(const MemoryDCWithBitmap&) = delete;
    MemoryDCWithBitmap& operator=(const MemoryDCWithBitmap&) = delete;
    ~MemoryDCWithBitmap() {
        if (displaced_) gdi::SelectObject(dc_, displaced_);
        if (dc_) gdi::DeleteDC(dc_);
    }
    gdi::HDC Get() const { return dc_; }
    bool Select(gdi::HBITMAP bitmap) {
        displaced_ = gdi::SelectObject(dc_, bitmap);
        return static_cast<bool>(displaced_);
    }

private:
    gdi::HDC dc_;
    gdi::HGDIOBJ displaced_;
};

}  // namespace

DibSection::~DibSection() { Release(); }

bool DibSection::CreateSection(gdi::HDC dc, int32_t width, int32_t height, gdi::HBITMAP& dib) {
    header_.biSize = sizeof(gdi::BITMAPINFOHEADER);
    header_.biWidth = width;
    header_.biHeight = height;  // positive: rows bottom-up
    header_.biPlanes = 1;
    header_.biBitCount = 24;
    header_.biCompression = gdi::BI_RGB;
    header_.biXPelsPerMeter = 0;
    header_.biYPelsPerMeter = 0;
    header_.biClrUsed = 0;
    header_.biClrImportant = 0;
    header_.biSizeImage = static_cast<uint32_t>(platform::CheckedMultiply(BytesPerRow(), height));

    void* bits = nullptr;
    dib = gdi::CreateDIBSection(dc, &header_, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = dib ? static_cast<uint8_t*>(bits) : nullptr;
    return static_cast<bool>(dib);
}

void DibSection::CreateFromPicture(const ole::PictureRef& pictureObject) { CreateFromPicture(pictureObject.get()); }

void DibSection::CreateFromPicture(ole::IPictureDisp* pictureObject) {
    const gdi::HBITMAP picture = pictureObject ? pictureObject->Handle() : gdi::HBITMAP();
    gdi::BITMAP description{};
    gdi::GetObjectA(picture, sizeof description, &description);
    if (!Create(description.bmWidth, description.bmHeight)) return;

    // A section whose pixels could not be filled would be saved as a black
    // picture: it is given up instead, and shows no pixels.
    DesktopDC desktop;
    if (!desktop.Get()) return Release();
    MemoryDCWithBitmap source(desktop.Get());
    desktop.Release();
    if (!source.Get() || !source.Select(picture)) return Release();
    if (!CopyFrom(source.Get(), 0, 0, -1, -1, gdi::SRCCOPY)) Release();
}

bool DibSection::Create(int32_t width, int32_t height) {
    Release();
    memoryDC_ = gdi::CreateCompatibleDC(gdi::HDC());
    if (!memoryDC_) return false;
    bool made = false;
    try {
        made = CreateSection(memoryDC_, width, height, dib_);
    } catch (...) {
        // An overflowing size raises; the instance stays Empty all the same.
        gdi::DeleteDC(memoryDC_);
        memoryDC_ = gdi::HDC();
        throw;
    }
    if (made) {
        displacedBitmap_ = gdi::HBITMAP(gdi::SelectObject(memoryDC_, dib_).value);
        if (displacedBitmap_) return true;
        gdi::DeleteObject(dib_);
    }
    gdi::DeleteDC(memoryDC_);
    memoryDC_ = gdi::HDC();
    dib_ = gdi::HBITMAP();
    bits_ = nullptr;
    return false;
}

int32_t DibSection::BytesPerRow() const {
    // 3 bytes a pixel, rounded up to whole 32-bit words; raises Overflow rather than wrap.
    return platform::CheckedAdd(platform::CheckedMultiply(header_.biWidth, 3), 3) & ~3;
}

bool DibSection::CopyFrom(gdi::HDC dc, int32_t sourceLeft, int32_t sourceTop, int32_t sourceWidth,
                                 int32_t sourceHeight, uint32_t rop) {
    if (sourceWidth < 0) sourceWidth = header_.biWidth;
    if (sourceHeight < 0) sourceHeight = header_.biHeight;
    return gdi::BitBlt(memoryDC_, 0, 0, sourceWidth, sourceHeight, dc, sourceLeft, sourceTop, rop);
}

void DibSection::Release() {
    if (memoryDC_) {
        if (dib_) {
            gdi::SelectObject(memoryDC_, displacedBitmap_);
            gdi::DeleteObject(dib_);
        }
        gdi::DeleteDC(memoryDC_);
    }
    memoryDC_ = gdi::HDC();
    dib_ = gdi::HBITMAP();
    displacedBitmap_ = gdi::HBITMAP();
    bits_ = nullptr;
}

}  // namespace tarnvel
