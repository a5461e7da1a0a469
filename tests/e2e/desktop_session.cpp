/*
 * Drives the program from outside through xdotool, xwininfo and xprop, and judges it by their
 * printed text and by screenshots. Window ids travel as strings, and a failed query comes back as
 * an empty string, an empty list or nullopt. Since the program and the window manager react in
 * their own time, results are polled with WaitFor, often until two reads agree. To click a
 * control, PlaceMainWindow puts the window in place and finds the client origin from the
 * whole-screen button's colour; ClientPoint and ToolbarPoint then turn twips into screen pixels.
 * Helpers with ASSERT macros return only from themselves, so their callers must check for fatal
 * failures.
 */
#include "desktop_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/child_process.h"

namespace e2etest {

namespace fs = std::filesystem;

namespace {

// 1440 twips to the inch at 96 dots per inch.
constexpr double kTwipsPerPixel = 15;
// The landmark by which FindClientOrigin locates the client area.
constexpr uint32_t kWholeScreenShapeFill = 0x00C0C0;  // wholeScreenPicture, as red-green-blue

// The area is clipped to the screen, so one wholly outside compares nothing and counts as the
// same. Screenshots of different sizes never do.
bool SameInArea(const Screenshot& a, const Screenshot& b, const WindowGeometry& area) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int32_t y = std::max(0, area.y); y < std::min(a.height, area.y + area.height); ++y)
        for (int32_t x = std::max(0, area.x); x < std::min(a.width, area.x + area.width); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

}  // namespace

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Gives its result through a parameter because ASSERT macros need a function returning void. An
// empty DISPLAY counts as none.
void LocateProgram(std::string& program, const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "the e2e group runs on an X server with a window manager (DISPLAY)";
    const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_TRUE(buildFolder) << "TARNVEL_BUILD_DIR names the folder holding " << name;
    program = (fs::path(buildFolder) / name).string();
    ASSERT_TRUE(fs::exists(program)) << program;
}

// The process id keeps test programs running side by side apart. Within one process the same
// prefix names the same folder, and a second object would empty the first one's, so prefixes in
// use at the same time must differ.
ScratchFolder::ScratchFolder(const std::string& prefix)
    : path_(fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);  // left by an earlier run that was killed
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all does not throw on a file system error, which must not leave a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void PaintRootWindow(const std::string& scratchFolder, uint32_t (*colourAt)(int32_t x, int32_t y), Screenshot& shown) {
    // This first read serves only for the screen's size; shown is filled again below.
    ASSERT_TRUE(TakeScreenshot(scratchFolder, shown));
    const std::string picture = (fs::path(scratchFolder) / "root-picture.ppm").string();
    ASSERT_TRUE(WritePpm(picture, shown.width, shown.height, colourAt));
    // display paints the root window and ends, with 1 even when it did
    RunProgram({"display", "-window", "root", picture});
    // The reference is what the screen really shows after painting, not the colours that colourAt
    // computed.
    ASSERT_TRUE(TakeScreenshot(scratchFolder, shown));
}

// The exit status is dropped: a command that failed shows up in whatever the caller checks next.
void Xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunProgram(command);
}

namespace {

bool PointerIsAt(int32_t x, int32_t y) {
    std::istringstream lines(RunProgram({"xdotool", "getmouselocation", "--shell"}).output);
    // If the tool prints nothing these stay -1, which matches no point on the screen, and
    // MoveMouse goes on to move.
    int32_t pointerX = -1, pointerY = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0) pointerX = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) pointerY = std::stoi(line.substr(2));
    }
    return pointerX == x && pointerY == y;
}

}  // namespace

// xdotool's --sync waits for the pointer to move, so it would never return
// when the pointer is already there.
void MoveMouse(int32_t x, int32_t y) {
    if (PointerIsAt(x, y)) return;
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

// The click lands wherever the pointer is, so the synchronised move has to come first.
void MoveAndClick(int32_t x, int32_t y) {
    MoveMouse(x, y);
    Xdotool({"click", "1"});
}

void ActivateWindow(const std::string& window) { Xdotool({"windowactivate", "--sync", window}); }

void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    // The move in between lets the program see a drag under way, not a jump;
    // the pauses let a busy program take each event before the next.
    constexpr int kStepMs = 60;
    MoveMouse(fromX, fromY);
    Pause(kStepMs);
    Xdotool({"mousedown", "1"});
    Pause(kStepMs);
    // Halfway: a drag from 100 to 300 passes through 200.
    MoveMouse(fromX + (toX - fromX) / 2, fromY + (toY - fromY) / 2);
    Pause(kStepMs);
    MoveMouse(toX, toY);
    Pause(kStepMs);
    Xdotool({"mouseup", "1"});
    Pause(kStepMs);
}

bool ProgramOnPath(const std::string& name) { return !testsupport::FindProgram(name).empty(); }

// xprop ends its line with the id in hex, while xdotool prints decimal. Converting makes the two
// comparable as strings: 0x1400007 becomes 20971527. If the property is not set, the last word is
// no hex number and the result is empty.
std::string ActiveWindow() {
    std::istringstream words(RunProgram({"xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"}).output);
    std::string word, last;
    while (words >> word) last = word;
    if (last.rfind("0x", 0) != 0) return {};
    return std::to_string(std::stoul(last, nullptr, 16));
}

// The X server's input focus, which can differ from the active window the window manager
// announces; Close needs both.
std::string FocusedWindow() {
    std::istringstream words(RunProgram({"xdotool", "getwindowfocus"}).output);
    std::string window;
    words >> window;
    return window;
}

std::string WindowUnderPointer() {
    std::istringstream lines(RunProgram({"xdotool", "getmouselocation", "--shell"}).output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WINDOW=", 0) == 0) return line.substr(7);
    }
    return {};
}

// Returns nullopt when xwininfo does not know the window. The position is that of the window
// itself on the screen, without the frame a window manager puts around it.
std::optional<WindowGeometry> ReadGeometry(const std::string& window) {
    const ProgramResult info = RunProgram({"xwininfo", "-id", window});
    if (info.status != 0) return std::nullopt;
    WindowGeometry geometry;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        const auto valueAfter = [&line](const std::string& label) -> std::optional<int32_t> {
            const auto at = line.find(label);
            if (at == std::string::npos) return std::nullopt;
            // std::stoi skips the blanks after the label, so "  Width: 760" gives 760.
            return std::stoi(line.substr(at + label.size()));
        };
        if (auto value = valueAfter("Absolute upper-left X:")) geometry.x = *value;
        if (auto value = valueAfter("Absolute upper-left Y:")) geometry.y = *value;
        if (auto value = valueAfter("  Width:")) geometry.width = *value;
        if (auto value = valueAfter("  Height:")) geometry.height = *value;
    }
    return geometry;
}

bool WindowExists(const std::string& window) { return RunProgram({"xwininfo", "-id", window}).status == 0; }

// Climbs from parent to parent until the parent is the root; under a window manager that
// reparents, this ends at the frame. After a step up the id is in hex as xwininfo prints it, while
// a window already at the top comes back as it was given. Gives an empty string if a window
// vanishes on the way or after 16 levels.
std::string TopLevelAncestor(const std::string& window) {
    std::string current = window;
    for (int depth = 0; depth < 16; ++depth) {
        // "  Root window id: 0x50d (the root window) ..." and "  Parent window id: 0x2002d4 ..."
        const ProgramResult tree = RunProgram({"xwininfo", "-id", current, "-tree"});
        if (tree.status != 0) return {};
        std::string root, parent;
        std::istringstream lines(tree.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string first, second, third, id;
            // Child lines and the heading do not have this shape and are passed over.
            if (!(words >> first >> second >> third >> id) || second != "window" || third != "id:") continue;
            if (first == "Root") root = id;
            if (first == "Parent") parent = id;
        }
        if (root.empty() || parent.empty()) return {};
        if (parent == root) return current;
        current = parent;
    }
    return {};
}

// Finding nothing is no error here: xdotool then prints no ids and the list is empty.
std::vector<std::string> SearchVisibleWindows(const std::vector<std::string>& how) {
    std::vector<std::string> arguments{"xdotool", "search", "--onlyvisible"};
    arguments.insert(arguments.end(), how.begin(), how.end());
    std::istringstream ids(RunProgram(arguments).output);
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
}

std::vector<std::string> VisibleWindows(const std::string& namePattern) {
    return SearchVisibleWindows({"--name", namePattern});
}

// Takes the first match if there are several, and returns an empty string when the time runs out.
std::string WaitForWindow(const std::string& namePattern, int timeoutMs) {
    std::string found;
    WaitFor([&] {
        const std::vector<std::string> windows = VisibleWindows(namePattern);
        if (!windows.empty()) found = windows.front();
        return !found.empty();
    }, timeoutMs);
    return found;
}

// Waits for exactly this count, so 0 waits until the last such window has gone.
bool WaitForWindowCount(const std::string& namePattern, std::size_t count, int timeoutMs) {
    return WaitFor([&] { return VisibleWindows(namePattern).size() == count; }, timeoutMs);
}

// Matches by window class, not title, so the program's menus and dialogs count as well.
std::vector<std::string> ProgramWindows() { return SearchVisibleWindows({"--class", "tarnvel"}); }

bool WaitForProgramWindowCount(std::size_t count, int timeoutMs) {
    return WaitFor([&] { return ProgramWindows().size() == count; }, timeoutMs);
}

// The ids are compared as text, so window must be decimal, as xdotool prints it.
bool WaitForFocus(const std::string& window, int timeoutMs) {
    return WaitFor([&] { return FocusedWindow() == window; }, timeoutMs);
}

// Needs two equal reads in a row; the first pass has nothing to compare with and cannot succeed.
// If the window is still moving after 5 seconds the last read is returned, and nullopt if that
// read failed.
std::optional<WindowGeometry> SettledGeometry(const std::string& window) {
    std::optional<WindowGeometry> last;
    WaitFor([&] {
        const std::optional<WindowGeometry> now = ReadGeometry(window);
        const bool same = now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                          now->height == last->height;
        last = now;
        return same;
    }, 5000);
    return last;
}

// Returns the geometry the window ended up with, which may differ from the one asked for. Callers
// should measure from the result.
std::optional<WindowGeometry> PlaceWindow(const std::string& window, int32_t x, int32_t y, int32_t width,
                                          int32_t height) {
    Xdotool({"windowmove", "--sync", window, std::to_string(x), std::to_string(y)});
    Xdotool({"windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
    const std::optional<WindowGeometry> placed = SettledGeometry(window);
    if (!placed) return placed;
    // The program lays its controls out again after the resize: done once
    // two screen reads in a row agree on what the window shows.
    const ScratchFolder reads("tarnvel-place-window");
    std::optional<Screenshot> previous;
    WaitFor([&] {
        Screenshot now;
        if (!TakeScreenshot(reads.String(), now)) return false;
        // Only the window's own area is compared, so changes elsewhere on the screen do not hold
        // this up.
        const bool same = previous && SameInArea(now, *previous, *placed);
        previous = now;
        return same;
    });
    return ReadGeometry(window);
}

// The window is found by its name, not by the process, so another window of that name could be
// taken for it; callers can check the count. mainWindow_ stays empty if the program did not start
// or showed no window in time.
RunningProgram::RunningProgram(const std::vector<std::string>& arguments, int windowTimeoutMs)
    : program_(arguments) {
    if (program_.Started()) mainWindow_ = WaitForWindow(kMainWindowName, windowTimeoutMs);
}

// Returns the program's exit status. A status of -1 is also recorded as a test failure, so callers
// need not report it again.
int RunningProgram::Close(int timeoutMs) {
    // Alt+F4 closes whichever window is active: on a busy machine the window
    // manager may still hand the focus to another of the program's windows
    // (the grab frame the user just clicked) after the first request.
    // openbox may go on naming the main window active (_NET_ACTIVE_WINDOW) while
    // the input focus is elsewhere: its Alt+F4 then closes nothing. The key goes
    // once both name the main window.
    const bool active = WaitFor([&] {
        if (ActiveWindow() == mainWindow_ && FocusedWindow() == mainWindow_) return true;
        ActivateWindow(mainWindow_);
        return false;
    });
    // Read before the key is sent, since afterwards the window may be gone. The key goes out even
    // if the wait failed; the message then says so.
    const std::string activeAtKey = ActiveWindow(), focusAtKey = FocusedWindow();
    Xdotool({"key", "alt+F4"});
    const int status = program_.Wait(timeoutMs);
    if (status == -1) {
        // Say where the key went, so that a failure tells which side missed it.
        ADD_FAILURE() << "the program did not end (or died) " << timeoutMs << " ms after Alt+F4; the main window " << mainWindow_
                      << (active ? " was" : " never became") << " active with the focus, the key went with " << activeAtKey
                      << " active and " << focusAtKey << " focused, and " << ActiveWindow() << " is active now";
    }
    return status;
}

// Rounds to the nearest pixel, on both sides of zero: 1927 twips give 128, -80 give -5.
int32_t Pixels(double twips) { return static_cast<int32_t>(std::lround(twips / kTwipsPerPixel)); }

// The box around all pixels of exactly this colour, its right and bottom edges included. Separate
// patches are joined into one box, and without a match it stays as constructed, for callers to
// test with Empty().
ColourBox FindColour(const Screenshot& screen, uint32_t colour, const WindowGeometry& within) {
    ColourBox box;
    for (int32_t y = std::max(0, within.y); y < std::min(screen.height, within.y + within.height); ++y) {
        for (int32_t x = std::max(0, within.x); x < std::min(screen.width, within.x + within.width); ++x) {
            if (screen.At(x, y) != colour) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Works back from the button's fill, which begins one pixel inside the picture. A fill at 371, 158
// gives 371 - 1 - 120 = 250 and 158 - 1 + 5 - 12 = 150. The same colour further left or higher in
// the window would shift the result.
std::optional<ScreenPoint> FindClientOrigin(const Screenshot& screen, const WindowGeometry& window) {
    const ColourBox fill = FindColour(screen, kWholeScreenShapeFill, window);
    if (fill.Empty()) return std::nullopt;
    // toolbar at 0, -80 in the client area, wholeScreenPicture at 1800, 180 in toolbar, each rounded as laid out
    return ScreenPoint{fill.left - 1 - Pixels(0) - Pixels(1800), fill.top - 1 - Pixels(-80) - Pixels(180)};
}

// The window must be placed before the screenshot, because the client origin is read off the
// picture in screen pixels.
void PlaceMainWindow(const std::string& window, const std::string& scratchFolder, PlacedMainWindow& placed) {
    const std::optional<WindowGeometry> geometry = PlaceWindow(window, 250, 120, 760, 600);
    ASSERT_TRUE(geometry) << "the main window could not be placed";
    placed.geometry = *geometry;
    Screenshot shown;
    ASSERT_TRUE(TakeScreenshot(scratchFolder, shown));
    const std::optional<ScreenPoint> origin = FindClientOrigin(shown, placed.geometry);
    ASSERT_TRUE(origin) << "the whole-screen button is not on the screen";
    placed.client = *origin;
}

// The same area that the clipboard tests compare. For a window at 250, 120 of 760 x 600 and a
// client origin at 250, 150, it starts at 267, 191 and is 739 x 499.
WindowGeometry ShownViewArea(const WindowGeometry& window, const ScreenPoint& client) {
    const ScreenPoint view = ClientPoint(client, 240, 600);
    const int32_t x = view.x + 1, y = view.y + 1;
    return {x, y, window.x + window.width - 4 - x, window.y + window.height - 30 - y};
}

// True once the view differs from before and two reads in a row agree, so a half-drawn change does
// not count. A command that leaves the view as it was ends in false. after then holds the last
// read that succeeded.
bool WaitForViewChange(const Screenshot& before, const WindowGeometry& viewArea, const std::string& scratchFolder,
                       Screenshot& after, int timeoutMs) {
    std::optional<Screenshot> previous;
    return WaitFor([&] {
        // A menu still open lies over the view: what shows there is not yet the command's.
        if (ProgramWindows().size() != 1 || !TakeScreenshot(scratchFolder, after)) {
            // Forgetting the earlier read makes the two agreeing ones both come from after the
            // menu closed.
            previous.reset();
            return false;
        }
        const bool settled = previous && !SameInArea(after, before, viewArea) && SameInArea(after, *previous, viewArea);
        previous = after;
        return settled;
    }, timeoutMs);
}

ScreenPoint ClientPoint(const ScreenPoint& clientOrigin, double xTwips, double yTwips) {
    return {clientOrigin.x + Pixels(xTwips), clientOrigin.y + Pixels(yTwips)};
}

// The toolbar sits 80 twips above the client origin. The offset is added before rounding: with the
// origin at 250, 150, the point 1927, 307 becomes 378, 165.
ScreenPoint ToolbarPoint(const ScreenPoint& clientOrigin, double xTwips, double yTwips) {
    return ClientPoint(clientOrigin, 0 + xTwips, -80 + yTwips);
}

// The largest difference in any one channel: 0x102030 and 0x112530 differ by 1, 5 and 0, giving 5.
// The casts to int come before the subtraction, as unsigned values would wrap around below zero.
int ChannelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (const int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

}  // namespace e2etest
