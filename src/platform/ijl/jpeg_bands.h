#pragma once
// One JPEG from bands encoded apart. Each band is a standalone baseline JPEG
// of whole MCU rows, so its entropy-coded data starts with fresh DC
// predictions, just as after a restart marker: the bands' data joined with
// RSTn markers under one frame header and a DRI of one band's MCUs is the
// image a single pass with that restart interval would have written.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ijl/jpeg_encoder.h"

namespace ijl::detail {

struct EncodedBand {
    int32_t top = 0;   // first image row, top-down
    int32_t rows = 0;  // a whole number of MCU rows, except in the last band
    JpegBytes bytes;
    std::size_t size = 0;
};

// Bands of about height / bandCount rows; empty when the restart interval
// (16 bits, in MCUs) cannot hold one MCU row of this width.
std::vector<EncodedBand> PlanBands(int32_t width, int32_t height, int32_t mcuSide, unsigned bandCount);

// The joined JPEG; false when a band is not the JPEG it should be, or the
// bands do not share one set of headers (the caller then encodes in one pass).
bool JoinBands(const std::vector<EncodedBand>& bands, int32_t width, int32_t height, int32_t mcuSide,
               std::vector<uint8_t>& out);

}  // namespace ijl::detail
