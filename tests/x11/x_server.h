#pragma once
// Test helpers for the x11 group: a private Xvfb for each fixture (so tests
// never paint a display someone else is using), starting outside programs
// with an argument list, and a known pattern for the screen.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/xvfb_server.h"

namespace x11test {

using testsupport::FindProgram;
using testsupport::StopChild;

// "Xvfb -screen 0 <screen> -nolisten tcp <extra…>" on a display number it picks itself.
class XvfbServer : public testsupport::XvfbServer {
public:
    explicit XvfbServer(const std::string& screen, const std::vector<std::string>& extraArguments = {});
};

// Runs a program to its end with DISPLAY set to display; returns its exit status (-1 when it could not run).
int RunProgram(const std::vector<std::string>& arguments, const std::string& display);

// A program that keeps running: its standard output is read line by line,
// closing its standard input tells it to end.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& arguments, const std::string& display);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    bool Started() const { return pid_ > 0; }
    // The next line of its output, empty at its end or after timeoutMs.
    std::string ReadLine(int timeoutMs = 5000);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// The screen pattern: every pixel different from its neighbours.
struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};
Rgb PatternAt(int32_t x, int32_t y);
// Writes the pattern as a binary PPM file.
bool WritePatternPpm(const std::string& path, int32_t width, int32_t height);

std::string TemporaryPath(const std::string& name);

}  // namespace x11test
