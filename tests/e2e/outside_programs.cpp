/*
 * Starts outside programs without a shell and bounds the time spent waiting for them, then turns a
 * screen grab into pixels a test can inspect. RunProgram drains the child's output through a pipe
 * before it collects the exit status, while BackgroundProgram keeps only the process id until Wait
 * or the destructor takes it. Both rely on WaitUntil to end an overdue child. The PPM functions
 * share one layout, three bytes a pixel, so a written picture can be read back.
 */
#include "outside_programs.h"

#include "support/child_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace e2etest {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers refer into the caller's strings, so those must outlive the vector and stay
// unchanged. The closing null marks the end of the list for posix_spawnp.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);
    return vector;
}

// Waits for the child up to the deadline; kills it past the deadline.
int WaitUntil(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const pid_t done = testsupport::WaitForChildEnd(pid, static_cast<int>(left), status);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends, and it reaps the child so that no
    // zombie stays behind.
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments, int timeoutMs, const std::string& errorFile) {
    ProgramResult result;
    int pipeEnds[2];
    // Close-on-exec keeps both original pipe ends out of the child; the copy that dup2 makes on
    // standard output lacks the flag and survives.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end open, read would never report end of file.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }

    // Reading and the final wait share one deadline: with 20000 ms, output that ends after 15000
    // leaves 5000 for the exit.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    // Closed before the wait, so a child still writing gets a broken pipe instead of blocking on a
    // full one.
    close(pipeEnds[0]);
    result.status = WaitUntil(pid, deadline);
    return result;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) pid_ = pid;
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (WaitUntil(pid_, Clock::now() + std::chrono::seconds(3)) == -1) kill(pid_, SIGKILL);
}

int BackgroundProgram::Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const int status = WaitUntil(pid_, Clock::now() + std::chrono::milliseconds(timeoutMs));
    // From here Started() is false, a second Wait returns -1, and the destructor sends no signal
    // to an id the system may have reused.
    pid_ = -1;
    return status;
}

uint32_t Screenshot::At(int32_t x, int32_t y) const {
    // At width 1024, pixel (2, 1) starts at (1024 + 2) * 3 = 3078. Both coordinates must lie
    // inside the picture.
    const size_t offset = (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t(rgb[offset]) << 16) | (uint32_t(rgb[offset + 1]) << 8) | rgb[offset + 2];
}

bool TakeScreenshot(const std::string& scratchFolder, Screenshot& out) {
    const std::string file = scratchFolder + "/screen.ppm";
    // Depth 8 gives the maximum of 255 that ReadPpm insists on.
    if (RunProgram({"import", "-window", "root", "-depth", "8", "ppm:" + file}).status != 0) return false;
    return ReadPpm(file, out);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ReadPpm(const std::string& path, Screenshot& out) {
    std::ifstream input(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    input >> magic >> out.width >> out.height >> maximum;
    // Exactly one whitespace byte separates header and pixels; skipping more could swallow pixel
    // bytes that happen to look like whitespace.
    input.get();
    if (magic != "P6" || maximum != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    input.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    // A file cut short fails here, with out already changed.
    return static_cast<size_t>(input.gcount()) == out.rgb.size();
}

bool WriteScreenshot(const std::string& path, const Screenshot& screen) {
    std::ofstream output(path, std::ios::binary);
    output << "P6\n" << screen.width << ' ' << screen.height << "\n255\n";
    output.write(reinterpret_cast<const char*>(screen.rgb.data()), static_cast<std::streamsize>(screen.rgb.size()));
    return static_cast<bool>(output);
}

bool WritePpm(const std::string& path, int32_t width, int32_t height, uint32_t (*colourAt)(int32_t x, int32_t y)) {
    std::ofstream output(path, std::ios::binary);
    output << "P6\n" << width << ' ' << height << "\n255\n";
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = colourAt(x, y);
            // The inverse of Screenshot::At: 0x123456 becomes the bytes 0x12, 0x34, 0x56, and the
            // top eight bits are dropped.
            row[x * 3] = static_cast<uint8_t>(colour >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(colour >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(colour);
        }
        output.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(output);
}

}  // namespace e2etest
