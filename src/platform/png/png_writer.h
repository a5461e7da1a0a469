#pragma once
// A lossless PNG of 8-bit RGB, written with settings made for screen content:
// a low zlib level and only the Sub and Up row filters, with which flat areas
// and text compress well and fast. A large picture is compressed in bands on
// several threads at once, joined into one ordinary stream.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace png {

struct ImageRows {
    int32_t width = 0;
    int32_t height = 0;
    // Row y (0 is the top): width pixels of B,G,R bytes, valid until the write
    // returns. Called from several threads at once, for a row more than once.
    // Null when the row cannot be had (the write then fails).
    std::function<const uint8_t*(int32_t y)> bgrRow;
};

// Takes the encoded bytes in order, one call at a time, though not always on
// the caller's thread; false stops the write.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

// Encodes the rows into sink. False, with a one-line reason in error, when
// the size is not a picture's, a row is missing, the sink refuses, or the
// library fails. Never throws.
bool WritePng(const ImageRows& rows, const ByteSink& sink, std::string& error);

}  // namespace png
