#include "capture/grab_window_region.h"

namespace tarnvel {

ole::PictureRef GrabWindowRegion(display::HWND window, int16_t clientArea, int32_t left, int32_t top, int32_t width,
                                 int32_t height, RegionCopyFailure* failure) {
    RegionCopyFailure unasked = RegionCopyFailure::None;
    RegionCopyFailure& why = failure ? *failure : unasked;
    why = RegionCopyFailure::None;
    if (width <= 0 || height <= 0) {
        why = RegionCopyFailure::EmptyArea;
        return ole::PictureRef();
    }

    gdi::LOGPALETTE logicalPalette;
    logicalPalette = gdi::LOGPALETTE{};  // every field and entry zero

    const gdi::HDC sourceDc = clientArea != 0 ? display::GetDC(window) : display::GetWindowDC(window);
    const gdi::HDC memoryDc = gdi::CreateCompatibleDC(sourceDc);

    // Made on the source, not the memory surface, so it has the display's format.
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(sourceDc, width, height);
    const gdi::HGDIOBJ replacedObject = gdi::SelectObject(memoryDc, bitmap);

    const bool hasPalette = (gdi::GetDeviceCaps(sourceDc, gdi::RASTERCAPS) & gdi::RC_PALETTE) != 0;
    const int32_t paletteSize = gdi::GetDeviceCaps(sourceDc, gdi::SIZEPALETTE);
    const bool paletteCase = hasPalette && paletteSize == 256;

    gdi::HPALETTE palette;
    gdi::HPALETTE replacedPalette;
    if (paletteCase) {
        logicalPalette.palVersion = 0x300;
        logicalPalette.palNumEntries = 256;
        gdi::GetSystemPaletteEntries(sourceDc, 0, 256, logicalPalette.palPalEntry);
        palette = gdi::CreatePalette(&logicalPalette);
        replacedPalette = gdi::SelectPalette(memoryDc, palette, false);
        gdi::RealizePalette(memoryDc);
    }

    // Only into the bitmap itself: without it the memory dc holds its stock bitmap.
    const bool copied = replacedObject && gdi::BitBlt(memoryDc, 0, 0, width, height, sourceDc, left, top, gdi::SRCCOPY);

    if (replacedObject) gdi::SelectObject(memoryDc, replacedObject);
    if (paletteCase) gdi::SelectPalette(memoryDc, replacedPalette, false);

    gdi::DeleteDC(memoryDc);
    display::ReleaseDC(window, sourceDc);

    // A screen that could not be read gives no picture, not a black one.
    if (!copied) {
        if (bitmap) gdi::DeleteObject(gdi::HGDIOBJ(bitmap.value));
        if (paletteCase && palette) gdi::DeleteObject(gdi::HGDIOBJ(palette.value));
        why = !sourceDc                 ? RegionCopyFailure::NoSurface
              : !memoryDc || !bitmap    ? RegionCopyFailure::NoMemory
                                        : RegionCopyFailure::NotRead;
        return ole::PictureRef();
    }

    // The picture takes the bitmap and palette, or frees them when it cannot be made.
    ole::PictureRef picture = WrapBitmapAsPicture(bitmap, palette);
    if (!picture) why = RegionCopyFailure::NoMemory;
    return picture;
}

ole::PictureRef WrapBitmapAsPicture(gdi::HBITMAP bitmap, gdi::HPALETTE palette) {
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof(ole::PICTDESC);
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    description.hpal = palette.value;
    description.reserved = 0;

    void* result = nullptr;
    if (ole::OleCreatePictureIndirect(&description, ole::IID_IDispatch, true, &result) != ole::S_OK) {
        return ole::PictureRef();
    }
    // The IDispatch we asked for is the picture's IPictureDisp, the form a picture box accepts.
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(result));
}

}  // namespace tarnvel
