/*
 * Tries display numbers in rising order, starting an Xvfb on each one that looks free. The free
 * check is only a first filter: the process id in the lock file, polled after the start, decides
 * whether to keep the server or go on to the next number.
 */
#include "private_xvfb.h"

#include <filesystem>
#include <fstream>

#include "desktop_session.h"

namespace e2etest {

namespace fs = std::filesystem;

namespace {

bool DisplayIsFree(int number) {
    return !fs::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
           !fs::exists("/tmp/.X11-unix/X" + std::to_string(number));
}

// The process the X server's lock file for :number names; none while there is no lock.
std::optional<long> DisplayLockHolder(int number) {
    std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
    long holder = 0;
    // A missing lock and one with no number in it yet both give none, so the caller's poll goes
    // on.
    if (!(lock >> holder)) return std::nullopt;
    return holder;
}

bool ServerAnswers(const std::string& display) {
    return RunProgram({"xdpyinfo", "-display", display}, 5000).status == 0;
}

}  // namespace

std::optional<PrivateXvfb> StartPrivateXvfb(int first, int last, const std::vector<std::string>& arguments) {
    for (int number = first; number <= last; ++number) {
        if (!DisplayIsFree(number)) continue;
        const std::string display = ":" + std::to_string(number);
        std::vector<std::string> command{"Xvfb", display};
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto server = std::make_unique<BackgroundProgram>(command);
        // A failed start ends the whole search, not just this number.
        if (!server->Started()) return std::nullopt;
        bool ours = false;
        WaitFor([&] {
            const std::optional<long> holder = DisplayLockHolder(number);
            if (holder && *holder != server->Pid()) return true;  // another server's: the next number
            // xdpyinfo runs only once the lock names our process, since another server on this
            // number could answer it too.
            ours = holder && ServerAnswers(display);
            return ours;
        }, 10000);
        if (ours) return PrivateXvfb{std::move(server), display};
    }
    return std::nullopt;
}

}  // namespace e2etest
