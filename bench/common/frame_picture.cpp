/*
 * Turns raw pixels into a bitmap-backed picture: PictureOfRows makes the bitmap and has a callback
 * fill it row by row, and PictureOf feeds it an image's scan lines.
 */
#include "frame_picture.h"

#include <cstring>

namespace tarnvel::bench {

ole::PictureRef PictureOfRows(int32_t width, int32_t height, const std::function<void(int32_t y, uint32_t* row)>& fillRow) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, width, height);
    gdi::PixelBuffer pixels;
    if (!bitmap || !gdi::GetBitmapPixels(bitmap, pixels)) return {};
    for (int32_t y = 0; y < height; ++y) fillRow(y, reinterpret_cast<uint32_t*>(pixels.Row(y)));
    ole::PICTDESC description{sizeof(ole::PICTDESC), ole::PICTYPE_BITMAP, bitmap.value, 0, 0};
    void* out = nullptr;
    // The true makes the picture the owner of the bitmap, so the bitmap is deleted here only when
    // no picture was made.
    if (ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &out) != ole::S_OK) {
        gdi::DeleteObject(bitmap);
        return {};
    }
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(out));
}

ole::PictureRef PictureOf(const QImage& image) {
    return PictureOfRows(image.width(), image.height(), [&image](int32_t y, uint32_t* row) {
        // Copies 4 bytes per pixel, so the image must be in a 32-bit format.
        std::memcpy(row, image.constScanLine(y), 4 * size_t(image.width()));
    });
}

}  // namespace tarnvel::bench
