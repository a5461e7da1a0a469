/*
 * Decodes a saved picture with an outside program into a PPM in the work folder, reads it back and
 * compares it with what the view showed. Decoding, size and sampled pixels are checked in that
 * order, and the first failure becomes the returned text. Sizes come before samples, so
 * coordinates that lie inside the view also lie inside the decoded picture.
 */
#include "saved_file_check.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "e2e/outside_programs.h"

namespace soaktest {

namespace fs = std::filesystem;

namespace {

// The two sides pack red and blue the opposite way round. The result is the largest gap in one
// channel, not a sum: 0x000010 against 0x200000 is red 16 against red 32, so 16.
int ChannelDifference(uint32_t bgr, uint32_t rgb) {
    const int red[2] = {static_cast<int>(bgr & 0xFF), static_cast<int>((rgb >> 16) & 0xFF)};
    const int green[2] = {static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF)};
    const int blue[2] = {static_cast<int>((bgr >> 16) & 0xFF), static_cast<int>(rgb & 0xFF)};
    return std::max({std::abs(red[0] - red[1]), std::abs(green[0] - green[1]), std::abs(blue[0] - blue[1])});
}

}  // namespace

std::optional<std::string> SavedFileProblem(const fs::path& file, const ExpectedPicture& expected, const fs::path& work) {
    const fs::path ppm = work / "decoded.ppm";
    std::error_code ignored;
    // A copy left by an earlier check could otherwise be read as this file's picture.
    fs::remove(ppm, ignored);
    const std::vector<std::string> command =
        expected.jpeg ? std::vector<std::string>{"djpeg", "-pnm", "-outfile", ppm.string(), file.string()}
                      : std::vector<std::string>{"bmptopnm", "-quiet", file.string()};
    e2etest::ProgramResult decoder = e2etest::RunProgram(command, 120000);
    if (!expected.jpeg && decoder.status == 0) {
        // netpbm writes the picture to its standard output
        std::ofstream(ppm, std::ios::binary).write(decoder.output.data(), static_cast<std::streamsize>(decoder.output.size()));
        // These bytes are the picture itself; they must not end up in the message if the PPM
        // cannot be read.
        decoder.output.clear();
    }
    e2etest::Screenshot decoded;
    const bool read = decoder.status == 0 && e2etest::ReadPpm(ppm.string(), decoded);
    fs::remove(ppm, ignored);
    if (!read) return file.string() + " cannot be decoded by " + command[0] + ": " + decoder.output;
    if (decoded.width != expected.width || decoded.height != expected.height)
        return file.string() + " holds " + std::to_string(decoded.width) + " x " + std::to_string(decoded.height) +
               " pixels, the view " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
    int worst = 0;
    for (const ExpectedPicture::Sample& sample : expected.samples)
        worst = std::max(worst, ChannelDifference(sample.colour, decoded.At(sample.x, sample.y)));
    // a JPEG at quality 90 stays near every pixel; a BMP is exact
    if (worst > (expected.jpeg ? 64 : 0))
        return file.string() + " differs from the pixels the view showed by up to " + std::to_string(worst);
    return std::nullopt;
}

}  // namespace soaktest
