#pragma once
// Running the outside programs an end-to-end test drives (the program under
// test, xdotool, ImageMagick, xwininfo) with argument lists, and reading the
// screen through an independent tool.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2etest {

struct ProgramResult {
    int status = -1;  // exit status; -1 when it could not run or was stopped
    std::string output;
};

// Runs a program to its end (at most timeoutMs) and collects its standard
// output; its standard error goes to errorFile when one is named.
ProgramResult RunProgram(const std::vector<std::string>& arguments, int timeoutMs = 20000,
                         const std::string& errorFile = {});

// A program started in the background; stopped (SIGTERM, then SIGKILL) if still running at destruction.
class BackgroundProgram {
public:
    explicit BackgroundProgram(const std::vector<std::string>& arguments);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Waits for it to end; its exit status, or -1 when it did not end in time or was killed by a signal.
    int Wait(int timeoutMs);

private:
    pid_t pid_ = -1;
};

// The screen as a root-window read by ImageMagick's import sees it.
struct Screenshot {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top-down
    uint32_t At(int32_t x, int32_t y) const;  // 0x00RRGGBB
};
bool TakeScreenshot(const std::string& scratchFolder, Screenshot& out);

// Reads a binary PPM of 8 bits a channel, as import and the decoders write it.
bool ReadPpm(const std::string& path, Screenshot& out);

// A whole file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// Writes the screenshot as a binary PPM (to keep what a failure was judged by).
bool WriteScreenshot(const std::string& path, const Screenshot& screen);
// Writes a binary PPM of the given size.
bool WritePpm(const std::string& path, int32_t width, int32_t height, uint32_t (*colourAt)(int32_t x, int32_t y));

}  // namespace e2etest
