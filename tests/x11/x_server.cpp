/*
 * Launches the programs the X tests need, talks to them over pipes, and produces the reference
 * pattern they show. RunProgram and RunningProgram both start children through Spawn, which looks
 * the program up, replaces DISPLAY and wires the pipes. RunProgram then blocks until the child
 * exits, while RunningProgram keeps the pipe ends so that ReadLine can collect output until the
 * destructor shuts the child down.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace x11test {
namespace {

// An empty display leaves the child with no DISPLAY at all, rather than the one inherited from the
// test run.
std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) entries.emplace_back(*entry);
    }
    if (!display.empty()) entries.push_back("DISPLAY=" + display);
    return entries;
}

// The pointers borrow the strings' storage, so the vector must stay alive and unchanged until
// posix_spawn returns. The closing null marks the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns arguments with optional pipes for standard input and output.
pid_t Spawn(std::vector<std::string> arguments, const std::string& display, int childInput, int childOutput,
            const std::vector<int>& closeInChild) {
    const std::string program = FindProgram(arguments[0]);
    if (program.empty()) return -1;
    std::vector<std::string> environment = EnvironmentWithDisplay(display);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 survive exec, while the pipe descriptors they come from, opened
    // with O_CLOEXEC, vanish from the child.
    if (childInput >= 0) posix_spawn_file_actions_adddup2(&actions, childInput, 0);
    if (childOutput >= 0) posix_spawn_file_actions_adddup2(&actions, childOutput, 1);
    for (int fd : closeInChild) posix_spawn_file_actions_addclose(&actions, fd);
    auto argv = Pointers(arguments);
    auto envp = Pointers(environment);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& extraArguments)
    : testsupport::XvfbServer([&] {
          std::vector<std::string> arguments{"-screen", "0", screen, "-nolisten", "tcp"};
          arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
          return arguments;
      }()) {}

// Waits without a time limit. A child killed by a signal also gives -1.
int RunProgram(const std::vector<std::string>& arguments, const std::string& display) {
    const pid_t pid = Spawn(arguments, display, -1, -1, {});
    if (pid <= 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments, const std::string& display) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    pid_ = Spawn(arguments, display, toChild[0], fromChild[1], {});
    // The parent must drop the child's ends: while it held the write end of the output pipe,
    // ReadLine would never see end of file.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

RunningProgram::~RunningProgram() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
        // A second for it to end of itself now that its input is closed; polled, as it gives no other notice.
        for (int attempt = 0; attempt < 100 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++attempt) usleep(10000);
        StopChild(pid_);
    }
    // Closed last, so that a child still writing while it ends has a reader.
    if (output_ >= 0) close(output_);
}

// Bytes past the newline wait in buffered_ for the next call: "ready 1\npress" returns "ready 1"
// and keeps "press". A blank line also returns "", just like a timeout.
std::string RunningProgram::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Stops before a negative value could reach poll, which would then wait forever.
        if (left.count() <= 0 || output_ < 0) return "";
        pollfd wait{output_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return "";
        char chunk[256];
        const ssize_t count = read(output_, chunk, sizeof chunk);
        if (count <= 0) return "";
        buffered_.append(chunk, static_cast<std::size_t>(count));
    }
}

// The casts keep the low 8 bits: x = 300, y = 2 gives red 2102 -> 54, green 6 + 1 = 7, blue 302 ->
// 46. Red and blue repeat every 256 columns; x >> 8 shifts green to tell those columns apart.
Rgb PatternAt(int32_t x, int32_t y) {
    return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3 + (x >> 8)), static_cast<uint8_t>(x ^ y)};
}

bool WritePatternPpm(const std::string& path, int32_t width, int32_t height) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    std::vector<char> row(std::size_t(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Rgb colour = PatternAt(x, y);
            row[3 * x] = static_cast<char>(colour.red);
            row[3 * x + 1] = static_cast<char>(colour.green);
            row[3 * x + 2] = static_cast<char>(colour.blue);
        }
        file.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    // Stream errors stick, so a failed open still shows here after the loop.
    return static_cast<bool>(file);
}

// Only builds the name and creates nothing. The process id separates concurrent runs, but the same
// name within one process gives the same path.
std::string TemporaryPath(const std::string& name) {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory && *directory ? directory : "/tmp") + "/tarnvel-x11-" + std::to_string(getpid()) +
           "-" + name;
}

}  // namespace x11test
