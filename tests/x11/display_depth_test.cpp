// Started on an 8-bit (palette) X server, where the toolkit can draw
// nothing, the program says why and ends with status 1 instead of showing
// an empty window.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "x_server.h"

namespace {

struct Outcome {
    int status = -1;  // exit status; -1 when it did not exit
    std::string errors;
};

// The program run to its end on the display, its standard error collected.
Outcome RunOn(const std::string& program, const std::string& display) {
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) outcome.errors.append(buffer, got);
    close(errors[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    return outcome;
}

TEST(DisplayDepth, AnEightBitDisplayIsRefusedAtStartUpWithAReason) {
    const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_TRUE(buildFolder) << "TARNVEL_BUILD_DIR names the folder holding tarnvel";
    const std::string program = (std::filesystem::path(buildFolder) / "tarnvel").string();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;

    x11test::XvfbServer palette("640x480x8");
    ASSERT_TRUE(palette.Running()) << palette.Failure();
    const Outcome refused = RunOn(program, palette.Name());
    EXPECT_EQ(refused.status, 1) << refused.errors;
    EXPECT_NE(refused.errors.find("Tarnvel needs a display of at least 15 bits per pixel"), std::string::npos)
        << refused.errors;
}

}  // namespace
