/*
 * Runs command lines as the session's user and drives the session's windows through grim, xdotool
 * and swaymsg. The constructor collects the user, home folder and variables once; when one is
 * missing it records a problem and leaves the user empty, so Ready() has to hold before the other
 * methods are of use. AsUser wraps a command line for that user. Run passes the wrapped command to
 * RunProgram for its status and output, while UserProgram spawns it in the background and keeps
 * its pid until it is reaped.
 */
#include "sway_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace waylandtest {
namespace {

// Unset and set-to-nothing both come back as empty text, so callers need only one test.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Blank lines are dropped, so empty output gives an empty list rather than one empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A file that cannot be opened reads as empty text, which lets a caller poll for a message before
// the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

SwaySession::SwaySession(const std::string& prefix) {
    const char* names[] = {"WAYLAND_DISPLAY", "DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "SWAYSOCK"};
    for (const char* name : names) {
        const std::string value = Environment((prefix + name).c_str());
        if (value.empty()) {
            problem_ = prefix + name + " is not set: the wayland group runs in scripts/services/sway's session";
            return;
        }
        // Stored without the prefix, since programs look for the plain name: with prefix "B_",
        // B_DISPLAY=:5 becomes DISPLAY=:5.
        variables_.push_back(std::string(name) + "=" + value);
    }
    home_ = Environment((prefix + "TARNVEL_SWAY_HOME").c_str());
    if (home_.empty() || Environment((prefix + "TARNVEL_SWAY_USER").c_str()).empty()) {
        problem_ = "TARNVEL_SWAY_USER and TARNVEL_SWAY_HOME are not set (scripts/services/sway sets them)";
        return;
    }
    // AsUser starts programs from an empty environment, so HOME, PATH and LANG have to be given
    // here.
    variables_.push_back("HOME=" + home_);
    variables_.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    variables_.push_back("LANG=C.UTF-8");
    // Set last, because Ready() tests this field: each early return above leaves it empty.
    user_ = Environment((prefix + "TARNVEL_SWAY_USER").c_str());
}

std::vector<std::string> SwaySession::AsUser(const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& extraVariables) const {
    std::map<std::string, std::string> variables;
    for (const auto* list : {&variables_, &extraVariables}) {
        // Keyed by the text before '=', with the extra list read second: DISPLAY=:1 from the
        // session gives way to an extra DISPLAY=:2. Each entry needs its '=', or env would take it
        // for the program to run.
        for (const std::string& entry : *list) variables[entry.substr(0, entry.find('='))] = entry;
    }
    // env -i drops the caller's variables, so the program sees just the entries listed here. They
    // must stand before the program's name.
    std::vector<std::string> command{"runuser", "-u", user_, "--", "env", "-i"};
    for (const auto& [name, entry] : variables) command.push_back(entry);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

e2etest::ProgramResult SwaySession::Run(const std::vector<std::string>& arguments, int timeoutMs) const {
    return e2etest::RunProgram(AsUser(arguments), timeoutMs);
}

std::string SwaySession::MakeScratchFolder() const {
    // mktemp runs as the session's user, so the folder belongs to that user. The newline it prints
    // would otherwise end up in the path.
    return Trimmed(Run({"mktemp", "-d", "-p", home_, "wayland-test.XXXXXX"}).output);
}

void SwaySession::RemoveScratchFolder(const std::string& folder) const {
    // The added slash keeps out neighbours that merely share the beginning: with home /home/a,
    // /home/ab/x is left alone.
    if (folder.empty() || folder.rfind(home_ + "/", 0) != 0) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool SwaySession::Grim(const std::string& folder, Screenshot& out) const {
    // Each call writes the same file, so grim.ppm holds the latest screenshot taken into this
    // folder.
    const std::string file = folder + "/grim.ppm";
    if (Run({"grim", "-t", "ppm", file}).status != 0) return false;
    return e2etest::ReadPpm(file, out);
}

std::vector<std::string> SwaySession::VisibleWindows(const std::string& name) const {
    // xdotool reads the name as a regular expression, so an exact title needs ^ and $ around it.
    return Lines(Run({"xdotool", "search", "--onlyvisible", "--name", name}).output);
}

std::vector<std::string> SwaySession::ProgramWindows() const {
    return Lines(Run({"xdotool", "search", "--onlyvisible", "--class", "^tarnvel$"}).output);
}

std::optional<Geometry> SwaySession::WindowGeometry(const std::string& window) const {
    const e2etest::ProgramResult result = Run({"xdotool", "getwindowgeometry", "--shell", window});
    if (result.status != 0) return std::nullopt;
    Geometry geometry;
    // Counts the four wanted values; other lines, such as WINDOW=, are passed over. A partial
    // answer gives nullopt instead of a geometry with zeros in it.
    int found = 0;
    for (const std::string& line : Lines(result.output)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const int32_t value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") geometry.x = value, ++found;
        if (name == "Y") geometry.y = value, ++found;
        if (name == "WIDTH") geometry.width = value, ++found;
        if (name == "HEIGHT") geometry.height = value, ++found;
    }
    if (found != 4) return std::nullopt;
    return geometry;
}

// sway places floating windows itself and ignores an X client's wish; its own
// command moves them.
bool SwaySession::MoveWindow(const std::string& window, int32_t x, int32_t y, bool absolute) const {
    const std::string command = "[id=" + window + "] move " + (absolute ? "absolute " : "") + "position " +
                                std::to_string(x) + " " + std::to_string(y);
    if (Run({"swaymsg", command}).status != 0) return false;
    // swaymsg's success is not taken as proof of the new place: the geometry is polled until it
    // shows exactly x and y, or WaitFor gives up.
    return WaitFor([&] {
        const auto geometry = WindowGeometry(window);
        return geometry && geometry->x == x && geometry->y == y;
    });
}

void SwaySession::Click(int32_t x, int32_t y) const {
    // Move and click go in one xdotool call, so the click follows the move directly.
    Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void SwaySession::MoveMouse(int32_t x, int32_t y) const {
    Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}

UserProgram::UserProgram(const SwaySession& session, const std::vector<std::string>& arguments,
                         const std::string& errorFile, const std::vector<std::string>& extraVariables) {
    const std::vector<std::string> command = session.AsUser(arguments, extraVariables);
    std::vector<char*> argv;
    // These pointers lead into command's strings, so command must stay unchanged until the spawn
    // is done.
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Opened in the child before runuser starts, so with the test process's rights, not the
    // session user's. An earlier file's text is cut off.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // On failure pid_ stays -1, which Started() and Running() both take as no program.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

UserProgram::~UserProgram() { Stop(); }

bool UserProgram::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // This also reaps an ended child. Clearing pid_ then matters, because the system may give the
    // number to another process that Stop would signal.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void UserProgram::Stop() {
    if (!Running()) return;
    // runuser passes the signal on to the program and waits for it.
    kill(pid_, SIGTERM);
    int status = 0;
    // Up to 250 checks, 20 ms apart, give the program about five seconds to end by itself.
    for (int waited = 0; waited < 5000; waited += 20) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        Pause(20);
    }
    kill(pid_, SIGKILL);
    // This wait may block, since SIGKILL cannot be caught or ignored.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace waylandtest
