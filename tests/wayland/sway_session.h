#pragma once
// The sway session a wayland test runs in, as scripts/services/sway describes
// it in the environment: its user, its variables, and running programs as
// that user (XWayland admits no other), with grim as the judge of the screen.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside_programs.h"
#include "support/wait_for.h"

namespace waylandtest {

using e2etest::Screenshot;

struct Geometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

class SwaySession {
public:
    // Reads the session from the environment, its variables under prefix
    // (another session of the run's); Ready() says whether there is one.
    explicit SwaySession(const std::string& prefix = "");
    bool Ready() const { return !user_.empty(); }
    const std::string& Problem() const { return problem_; }

    // The arguments that run the program as the session's user in the session;
    // extra "NAME=VALUE" entries replace the session's own variables.
    std::vector<std::string> AsUser(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& extraVariables = {}) const;
    e2etest::ProgramResult Run(const std::vector<std::string>& arguments, int timeoutMs = 20000) const;

    // A folder the session's user may write in; removed by the caller's ScratchFolder.
    std::string MakeScratchFolder() const;
    void RemoveScratchFolder(const std::string& folder) const;

    bool Grim(const std::string& folder, Screenshot& out) const;
    std::vector<std::string> VisibleWindows(const std::string& name) const;
    // The program's visible windows (their class is the program's file name).
    std::vector<std::string> ProgramWindows() const;
    std::optional<Geometry> WindowGeometry(const std::string& window) const;
    // Places a window in its output's workspace, or (absolute) anywhere in the layout.
    bool MoveWindow(const std::string& window, int32_t x, int32_t y, bool absolute = false) const;
    void Click(int32_t x, int32_t y) const;
    void MoveMouse(int32_t x, int32_t y) const;

private:
    std::string user_, home_, problem_;
    std::vector<std::string> variables_;
};

// A program started as the session's user, its standard error kept in a file;
// stopped (SIGTERM, then SIGKILL) when it is still running at destruction.
class UserProgram {
public:
    UserProgram(const SwaySession& session, const std::vector<std::string>& arguments, const std::string& errorFile,
                const std::vector<std::string>& extraVariables = {});
    ~UserProgram();
    UserProgram(const UserProgram&) = delete;
    UserProgram& operator=(const UserProgram&) = delete;
    bool Started() const { return pid_ > 0; }
    bool Running();
    void Stop();

private:
    pid_t pid_ = -1;
};

void Pause(int milliseconds);

// Each ask starts an outside program (swaymsg, grim): a tenth of a second
// between them keeps the polling from loading the machine.
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 10000, int pollMs = 100) {
    return testsupport::WaitFor(condition, timeoutMs, pollMs);
}

std::string ReadFile(const std::string& path);

}  // namespace waylandtest
