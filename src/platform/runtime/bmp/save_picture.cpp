/*
 * Writes a picture's bitmap to disk as an uncompressed 24-bit BMP. SavePicture checks the pixels,
 * then the size, then whatever already stands at the path, so these refusals come before the
 * replacement file is created. The headers and then the rows go into that file in order, and
 * Commit comes last. Failures leave as exceptions.
 */
#include "runtime/bmp/save_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/file_error.h"
#include "kernel/kernel.h"
#include "kernel/replacement_file.h"
#include "numbers/runtime_error.h"
#include "runtime/bmp/bmp_rows.h"

namespace runtime {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kChunkBytes = std::size_t(1) << 20;  // rows go to the file a megabyte at a time

platform::RuntimeError InvalidPicture() { return {481, "Tarnvel", "Invalid picture"}; }

// Moves the caller's pointer on by the bytes written, so successive calls lay the fields end to
// end and their order is the file's layout. The value 54 in 4 bytes becomes 36 00 00 00 in hex.
void PutLittleEndian(uint8_t*& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i, value >>= 8) *out++ = static_cast<uint8_t>(value & 0xFF);
}

// BITMAPFILEHEADER then BITMAPINFOHEADER: 24 bits, BI_RGB, bottom-up.
std::vector<uint8_t> Headers(int32_t width, int32_t height, uint32_t imageBytes) {
    std::vector<uint8_t> headers(kFileHeaderBytes + kInfoHeaderBytes);
    uint8_t* out = headers.data();
    *out++ = 'B';
    *out++ = 'M';
    // SavePicture has checked that this sum fits 32 bits. A picture of 2 by 2 pixels has 8-byte
    // rows, so 54 + 16 = 70.
    PutLittleEndian(out, kFileHeaderBytes + kInfoHeaderBytes + imageBytes, 4);  // bfSize
    PutLittleEndian(out, 0, 4);                                                 // bfReserved1, bfReserved2
    PutLittleEndian(out, kFileHeaderBytes + kInfoHeaderBytes, 4);               // bfOffBits
    PutLittleEndian(out, kInfoHeaderBytes, 4);                                  // biSize
    PutLittleEndian(out, static_cast<uint32_t>(width), 4);
    PutLittleEndian(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
    PutLittleEndian(out, 1, 2);                              // biPlanes
    PutLittleEndian(out, 24, 2);                             // biBitCount
    PutLittleEndian(out, 0, 4);                              // biCompression: BI_RGB
    PutLittleEndian(out, imageBytes, 4);                     // biSizeImage
    // Four fields of four bytes each, which fill the header to the 54 bytes allocated above.
    PutLittleEndian(out, 0, 16);  // no resolution given, no colour table
    return headers;
}

// A read-only file is refused as deleting it would be, even for root.
bool LookUpOldFile(const std::string& path, kernel::WIN32_FIND_DATAA& found) {
    kernel::FindHandle search = kernel::FindFirstFileA(path, &found);
    if (!search) return false;
    kernel::FindClose(search);
    if (found.dwFileAttributes & kernel::FILE_ATTRIBUTE_READONLY)
        throw platform::RuntimeError::PermissionDenied().WithCause("The file is read-only.");
    if (found.dwFileAttributes & kernel::FILE_ATTRIBUTE_DIRECTORY)
        throw platform::RuntimeError::PathFileAccessError().WithCause("That is a folder.");
    return true;
}

void WritePixels(kernel::ReplacementFile& file, const gdi::PixelBuffer& pixels) {
    const detail::BmpRowWriter rows(pixels);
    // Rows of 5760 bytes (1920 pixels) go 182 to a chunk. A row longer than a megabyte still gets
    // a chunk of its own; with zero rows the loop below would never advance.
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, kChunkBytes / rows.RowBytes());
    std::vector<uint8_t> chunk(rowsPerChunk * rows.RowBytes());
    int32_t y = pixels.height - 1;
    while (y >= 0) {
        std::size_t filled = 0;
        // Both loops share y, so each chunk goes on where the last one stopped. The final chunk
        // may be part full, hence filled and not chunk.size() in the write.
        for (; y >= 0 && filled + rows.RowBytes() <= chunk.size(); --y, filled += rows.RowBytes())
            rows.WriteRow(y, chunk.data() + filled);
        if (!file.Write(chunk.data(), filled)) throw kernel::FileError(file.Error());
    }
}

}  // namespace

void SavePicture(const ole::PictureRef& picture, const std::string& path) { SavePicture(picture.get(), path); }

void SavePicture(ole::IPictureDisp* picture, const std::string& path) {
    gdi::PixelBuffer pixels;
    if (!picture || !gdi::GetBitmapPixelsForReading(picture->Handle(), pixels)) throw InvalidPicture();
    if (pixels.width <= 0 || pixels.height <= 0) throw InvalidPicture();
    // Must agree with BmpRowWriter's row size, since the headers are built from this one. Width 5
    // gives 15 bytes, padded to 16. The 64-bit arithmetic keeps the product from wrapping before
    // the check below.
    const uint64_t rowBytes = (3 * static_cast<uint64_t>(pixels.width) + 3) & ~uint64_t(3);
    const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(pixels.height);
    if (imageBytes > UINT32_MAX - kFileHeaderBytes - kInfoHeaderBytes) throw platform::RuntimeError::Overflow();

    kernel::WIN32_FIND_DATAA old;
    // Called for its exceptions alone: finding no file is fine, and the result is not used.
    LookUpOldFile(path, old);

    kernel::ReplacementFile file(path);
    if (!file.Create()) throw kernel::FileError(file.Error());
    const std::vector<uint8_t> headers = Headers(pixels.width, pixels.height, static_cast<uint32_t>(imageBytes));
    if (!file.Write(headers.data(), headers.size())) throw kernel::FileError(file.Error());
    WritePixels(file, pixels);
    // Saving over a file keeps who may read and write it (the replacement does that).
    if (!file.Commit()) throw kernel::FileError(file.Error());
}

}  // namespace runtime
