#pragma once
// A file a save wrote, read back by outside decoders (libjpeg-turbo's djpeg for
// JPEG, netpbm's bmptopnm for BMP) and compared with the view it came from.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace soaktest {

// The pixel size and a few pixels of the view at the moment of a save (0x00BBGGRR).
struct ExpectedPicture {
    bool jpeg = false;
    int32_t width = 0;
    int32_t height = 0;
    struct Sample {
        int32_t x, y;
        uint32_t colour;
    };
    std::vector<Sample> samples;
};

// What is wrong with the file, or nothing when it decodes to the expected
// size and pixels (a BMP exactly, a JPEG at quality 90 near every sample).
// work is a folder for the decoded copy.
std::optional<std::string> SavedFileProblem(const std::filesystem::path& file, const ExpectedPicture& expected,
                                            const std::filesystem::path& work);

}  // namespace soaktest
