#pragma once
// Image files read back by decoders we did not write: libjpeg-turbo's djpeg
// and ImageMagick, each run as a program on the file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace saveastest {

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // rows top-down, 3 bytes a pixel
    // 0x00BBGGRR, as the view's pixels are
    uint32_t At(int32_t x, int32_t y) const;
};

enum class Decoder { Djpeg, ImageMagick };

// The file decoded to 8-bit RGB; none when the decoder refuses it.
std::optional<DecodedImage> Decode(Decoder decoder, const std::string& path, const std::string& scratchFolder);

// The whole file's bytes (empty when it cannot be read).
std::string FileBytes(const std::string& path);

}  // namespace saveastest
