#pragma once
// Turns one row of a bitmap, whatever its pixel format, into a BMP row:
// B,G,R bytes followed by zero padding to a multiple of 4.

#include <array>
#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"

namespace runtime::detail {

class BmpRowWriter {
public:
    explicit BmpRowWriter(const gdi::PixelBuffer& pixels);
    std::size_t RowBytes() const { return rowBytes_; }
    // Writes image row y (0 is the top) into out, RowBytes() bytes.
    void WriteRow(int32_t y, uint8_t* out) const;

private:
    gdi::PixelBuffer pixels_;
    std::size_t rowBytes_;
    std::array<std::array<uint8_t, 3>, 256> colourTable_{};  // B,G,R of each index of an Indexed8 bitmap
};

}  // namespace runtime::detail
