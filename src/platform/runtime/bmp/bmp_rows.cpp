#include "runtime/bmp/bmp_rows.h"

#include <bit>
#include <cstring>

namespace runtime::detail {
namespace {

// B,G,R,X pixels to B,G,R: four pixels at a time as three 32-bit words, the
// rest one by one. Twice as fast as byte copies, and the writer's main cost.
void DropFourthBytes(const uint8_t* row, uint8_t* out, std::size_t width) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One word at a time: loads and stores gathered into vectors are slower here.
        const auto load = [](const uint8_t* from) {
            uint32_t word;
            std::memcpy(&word, from, sizeof word);
            return word;
        };
        const auto store = [](uint8_t* to, uint32_t word) { std::memcpy(to, &word, sizeof word); };
        for (; x + 4 <= width; x += 4) {
            const uint8_t* in = row + 4 * x;
            const uint32_t p0 = load(in), p1 = load(in + 4), p2 = load(in + 8), p3 = load(in + 12);
            uint8_t* to = out + 3 * x;
            store(to, (p0 & 0xFFFFFFu) | (p1 << 24));
            store(to + 4, ((p1 >> 8) & 0xFFFFu) | (p2 << 16));
            store(to + 8, ((p2 >> 16) & 0xFFu) | (p3 << 8));
        }
    }
    for (; x < width; ++x) {
        out[3 * x] = row[4 * x];
        out[3 * x + 1] = row[4 * x + 1];
        out[3 * x + 2] = row[4 * x + 2];
    }
}

}  // namespace

BmpRowWriter::BmpRowWriter(const gdi::PixelBuffer& pixels)
    : pixels_(pixels), rowBytes_((3 * static_cast<std::size_t>(pixels.width) + 3) & ~std::size_t(3)) {
    if (pixels.format != gdi::PixelFormat::Indexed8) return;
    for (std::size_t index = 0; index < colourTable_.size(); ++index) {
        if (pixels.colours) {
            const gdi::PALETTEENTRY& entry = pixels.colours[index];
            colourTable_[index] = {entry.peBlue, entry.peGreen, entry.peRed};
        } else {
            // No table: the indices read as grey levels, as the layer reads them.
            const auto level = static_cast<uint8_t>(index);
            colourTable_[index] = {level, level, level};
        }
    }
}

void BmpRowWriter::WriteRow(int32_t y, uint8_t* out) const {
    const uint8_t* row = pixels_.Row(y);
    const std::size_t width = static_cast<std::size_t>(pixels_.width);
    switch (pixels_.format) {
        case gdi::PixelFormat::Bgr24:
            std::memcpy(out, row, 3 * width);
            break;
        case gdi::PixelFormat::Bgrx32:
            DropFourthBytes(row, out, width);
            break;
        case gdi::PixelFormat::Indexed8:
            for (std::size_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, colourTable_[row[x]].data(), 3);
            break;
    }
    std::memset(out + 3 * width, 0, rowBytes_ - 3 * width);
}

}  // namespace runtime::detail
