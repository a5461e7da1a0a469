#pragma once
// Runs decoders we did not write (libjpeg-turbo's djpeg, ImageMagick) on our
// files and reads what they produce.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarnvel::testing {

// Runs a program with an argument vector, its output thrown away; its exit status, or -1.
inline int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // top row first, R,G,B

    bool Empty() const { return rgb.empty(); }
    const uint8_t* At(int32_t x, int32_t y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

// A binary PPM (P6, maximum 255); empty when the file is not one.
inline DecodedImage ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    DecodedImage image;
    if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return image;
    in.get();  // the one whitespace byte before the pixels
    image.width = width;
    image.height = height;
    image.rgb.resize(3 * static_cast<std::size_t>(width) * height);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    if (!in) image = DecodedImage{};
    return image;
}

// Decoded by libjpeg-turbo's djpeg.
inline DecodedImage DecodeWithDjpeg(const std::string& jpegPath) {
    const std::string out = jpegPath + ".djpeg.ppm";
    if (RunProgram({"djpeg", "-ppm", "-outfile", out, jpegPath}) != 0) return {};
    DecodedImage image = ReadPpm(out);
    std::remove(out.c_str());
    return image;
}

// Decoded by ImageMagick, whatever the format.
inline DecodedImage DecodeWithImageMagick(const std::string& path) {
    const std::string out = path + ".magick.ppm";
    if (RunProgram({"convert", path, "-depth", "8", "ppm:" + out}) != 0) return {};
    DecodedImage image = ReadPpm(out);
    std::remove(out.c_str());
    return image;
}

}  // namespace tarnvel::testing
