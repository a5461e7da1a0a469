// Started on an 8-bit (palette) X server, where the toolkit can draw
// nothing, the program says why and ends with status 1 instead of showing
// an empty window.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
    // A program that does not refuse would run on: it is stopped after a
    // while (which fails the test), rather than hanging it.
    pollfd readable{errors[0], POLLIN, 0};
    char buffer[4096];
    bool ended = false;  // its standard error closed: it has ended
    while (poll(&readable, 1, 30000) > 0) {
        const ssize_t got = read(errors[0], buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;
            break;
        }
        outcome.errors.append(buffer, static_cast<std::size_t>(got));
    }
    close(errors[0]);
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) == child && ended && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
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
