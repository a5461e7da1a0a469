/*
 * Turns an image file into plain RGB pixels by running an external decoder on it and parsing the
 * binary PPM that the decoder writes. Decode picks the command line, Run waits for the program to
 * finish, and ReadPpm loads the output from the scratch folder before it is deleted. A failed
 * program and an unusable PPM both end in an empty optional.
 */
#include "save_as_decoded_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace saveastest {
namespace {

// posix_spawnp looks the program up in PATH without a shell, so paths with spaces or wildcards
// arrive unchanged. Failing to start, dying by a signal and exiting nonzero all count as failure.
bool Run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Binary PPM with a maximum of 255.
std::optional<DecodedImage> ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        return std::nullopt;
    // Skips the single whitespace byte after the maximum, which >> leaves unread; otherwise the
    // samples would start one byte early.
    in.get();
    DecodedImage image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

}  // namespace

uint32_t DecodedImage::At(int32_t x, int32_t y) const {
    // x and y must lie inside the picture. With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) *
    // 3 = 27.
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

std::optional<DecodedImage> Decode(Decoder decoder, const std::string& path, const std::string& scratchFolder) {
    const std::string out = scratchFolder + "/decoded.ppm";
    const bool decoded = decoder == Decoder::Djpeg
                             ? Run({"djpeg", "-pnm", "-outfile", out, path})
                             : Run({"convert", path, "-depth", "8", "-type", "TrueColor", "ppm:" + out});
    if (!decoded) return std::nullopt;
    auto image = ReadPpm(out);
    std::remove(out.c_str());
    return image;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace saveastest
