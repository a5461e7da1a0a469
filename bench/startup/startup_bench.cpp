// Starts a program on the X server named by DISPLAY and waits for its first
// top-level window to be mapped (with no window manager, mapped is shown); it
// reads the program's resident memory at that moment, then ends the program.
// Prints the median of the runs:
//
//   STARTUP <ms to the window shown> <resident MiB then>
//
//   startup_bench [--runs=N] -- PROGRAM [ARGUMENTS…]
// Needs a server where nothing else maps windows meanwhile (bench/run's Xvfb).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Reading {
    double milliseconds = -1;
    double residentMiB = -1;
};

double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

// Waits for a map of a top-level, not override-redirect window; false when
// the program ended or nothing was shown within the time.
bool WaitForWindow(xcb_connection_t* connection, pid_t pid, Clock::time_point deadline) {
    const int descriptor = xcb_get_file_descriptor(connection);
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool shown = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                               !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            std::free(event);
            if (shown) return true;
        }
        if (xcb_connection_has_error(connection)) return false;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(descriptor, &readable);
        timeval wait{0, 2000};
        select(descriptor + 1, &readable, nullptr, nullptr, &wait);
    }
    return false;
}

Reading RunOnce(xcb_connection_t* connection, const std::vector<char*>& program) {
    Reading reading;
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, program[0], &actions, nullptr, program.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return reading;
    if (WaitForWindow(connection, pid, start + std::chrono::seconds(20))) {
        reading.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        reading.residentMiB = ResidentMiB(pid);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return reading;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    int first = argc;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            first = i + 1;
            break;
        }
        if (std::sscanf(argv[i], "--runs=%d", &runs) != 1 || runs < 1) {
            std::fprintf(stderr, "usage: startup_bench [--runs=N] -- PROGRAM [ARGUMENTS...]\n");
            return 2;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: startup_bench [--runs=N] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::vector<char*> program(argv + first, argv + argc);
    program.push_back(nullptr);

    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber),
                                                                           xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "startup_bench: no X server at DISPLAY\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection.get());

    std::vector<double> times, memory;
    // One start first, unmeasured, so that every measured one finds the files in the cache.
    RunOnce(connection.get(), program);
    for (int run = 0; run < runs; ++run) {
        const Reading reading = RunOnce(connection.get(), program);
        if (reading.milliseconds < 0) {
            std::fprintf(stderr, "startup_bench: %s showed no window\n", program[0]);
            return 1;
        }
        times.push_back(reading.milliseconds);
        memory.push_back(reading.residentMiB);
    }
    std::printf("STARTUP %.2f %.1f\n", Median(times), Median(memory));
    return 0;
}
