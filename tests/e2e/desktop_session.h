#pragma once
// The desktop an end-to-end test meets the program on: the program started
// and closed as a user does, its windows found with xdotool and measured with
// xwininfo, points of its forms given in twips found on the screen, and a
// known picture painted over the root window by another X client.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "outside_programs.h"
#include "support/wait_for.h"

namespace e2etest {

// The main window's title, as xdotool matches it.
constexpr char kMainWindowName[] = "^Tarnvel$";

void Pause(int milliseconds);

// Each ask here starts an outside program (xdotool, xwininfo, import): a
// tenth of a second between them keeps the polling from loading the machine.
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000, int pollMs = 100) {
    return testsupport::WaitFor(condition, timeoutMs, pollMs);
}

// Asserts what the e2e group runs on (an X server in DISPLAY, the build folder
// in TARNVEL_BUILD_DIR holding the program) and gives the program's path.
// Call it inside ASSERT_NO_FATAL_FAILURE.
void LocateProgram(std::string& program, const std::string& name = "tarnvel");

// A folder of its own in the temporary folder, emptied when made and removed
// with all it holds at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The fixture of a test on the desktop: the program under test found before
// each test (its absence fails the test) and a scratch folder of its own.
class EndToEndTest : public ::testing::Test {
protected:
    explicit EndToEndTest(const std::string& scratchPrefix) : scratch(scratchPrefix) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocateProgram(program));
        // Each test meets the program as on its first run: no kept window place or folder.
        setenv("XDG_CONFIG_HOME", (scratch.Path() / "config").c_str(), 1);
    }

    std::string program;
    ScratchFolder scratch;
};

// Paints the picture over the whole root window with ImageMagick's display and
// reads the screen back into shown. Call it inside ASSERT_NO_FATAL_FAILURE.
void PaintRootWindow(const std::string& scratchFolder, uint32_t (*colourAt)(int32_t x, int32_t y), Screenshot& shown);

void Xdotool(const std::vector<std::string>& arguments);
void MoveMouse(int32_t x, int32_t y);
// One xdotool call: the pointer there, then a click of the left button.
void MoveAndClick(int32_t x, int32_t y);
void ActivateWindow(const std::string& window);
// The left button pressed at from, the pointer taken halfway and on to to, and let go there.
void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);

// Whether an executable of that name is on PATH.
bool ProgramOnPath(const std::string& name);

// The window the window manager calls active (_NET_ACTIVE_WINDOW), as xdotool names windows (decimal); empty if none.
std::string ActiveWindow();
// The window that has the input focus, as xdotool names windows; empty if xdotool did not say.
std::string FocusedWindow();
// The window the pointer is over, as xdotool names windows; empty if xdotool did not say.
std::string WindowUnderPointer();

struct WindowGeometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// Where the window's inside lies on the screen, as xwininfo reads it.
std::optional<WindowGeometry> ReadGeometry(const std::string& window);

// Whether the server still has the window (xwininfo finds it).
bool WindowExists(const std::string& window);
// The child of the root that holds the window: the window manager's frame round
// it, or the window itself; empty if xwininfo could not tell.
std::string TopLevelAncestor(const std::string& window);

// The ids of the visible windows xdotool search finds, how naming its options ("--name", pattern).
std::vector<std::string> SearchVisibleWindows(const std::vector<std::string>& how);
std::vector<std::string> VisibleWindows(const std::string& namePattern);
// The first visible window of that name once there is one; empty if none came.
std::string WaitForWindow(const std::string& namePattern, int timeoutMs);
// Waits until exactly count windows of that name are shown; false if they never are.
bool WaitForWindowCount(const std::string& namePattern, std::size_t count, int timeoutMs = 5000);

// The program's windows on the screen (its main window, a menu that is open,
// a dialog), as WM_CLASS names them.
std::vector<std::string> ProgramWindows();
// Waits until the program shows that many windows: a menu opened, or every
// menu closed again; false if it never does.
bool WaitForProgramWindowCount(std::size_t count, int timeoutMs = 5000);
// Waits until the window has the input focus (a dialog ready for what is typed).
bool WaitForFocus(const std::string& window, int timeoutMs = 5000);

// Where a window's inside is, as xwininfo reads it, once two reads in a row
// agree (the window manager and the program are done with it); the last read
// if they never did.
std::optional<WindowGeometry> SettledGeometry(const std::string& window);

// Moves and sizes the window through the window manager and reads where it ended up.
std::optional<WindowGeometry> PlaceWindow(const std::string& window, int32_t x, int32_t y, int32_t width,
                                          int32_t height);

// The program under test, started from an argument list, and its main window
// once shown (empty if it never was). Stopped at destruction if still running.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& arguments, int windowTimeoutMs = 10000);

    bool Started() const { return program_.Started(); }
    const std::string& MainWindow() const { return mainWindow_; }
    // Alt+F4 to the main window, typed through the server so the window
    // manager's binding closes it and no key stays down; the program's exit
    // status, or -1 if it did not end in time.
    int Close(int timeoutMs = 10000);
    // Waits for it to end by itself; its exit status, or -1 if it did not end in time.
    int Wait(int timeoutMs) { return program_.Wait(timeoutMs); }

private:
    BackgroundProgram program_;
    std::string mainWindow_;
};

// 15 twips a pixel on the test screen, rounded to the nearest pixel.
int32_t Pixels(double twips);

struct ScreenPoint {
    int32_t x = 0, y = 0;
};

// The smallest box holding every pixel of a colour inside an area; empty if none.
struct ColourBox {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right, bottom inclusive
    bool Empty() const { return right < 0; }
};
ColourBox FindColour(const Screenshot& screen, uint32_t colour, const WindowGeometry& within);

// Where the main window's client area starts on the screen, found from the
// whole-screen button's picture (wholeScreenPicture, filled 0x00C0C0, at 1800, 180 in the
// toolbar frame; its one-pixel border drawn inside). None if it is not shown.
std::optional<ScreenPoint> FindClientOrigin(const Screenshot& screen, const WindowGeometry& window);
// The main window at the tests' usual place (250, 120, 760 x 600), and where
// its client area starts, found on a fresh screenshot (FindClientOrigin).
struct PlacedMainWindow {
    WindowGeometry geometry;
    ScreenPoint client;
};
// Fails the test, fatally, when the window cannot be placed or its
// whole-screen button is not on the screen.
void PlaceMainWindow(const std::string& window, const std::string& scratchFolder, PlacedMainWindow& placed);
// The part of the view the main window shows, on the screen: pictureView at
// 240, 600 twips in the client area, inside its one-pixel border, up to the
// window's right edge and above its bottom strip.
WindowGeometry ShownViewArea(const WindowGeometry& window, const ScreenPoint& client);
// After a command that puts a new picture in the view: waits until every menu
// of the program has closed, the shown view differs from what before showed
// there, and two screen reads in a row agree on it (the view has painted).
// The last read is in after; false if that never came.
bool WaitForViewChange(const Screenshot& before, const WindowGeometry& viewArea, const std::string& scratchFolder,
                       Screenshot& after, int timeoutMs = 15000);
// A point of the client area, in twips, on the screen.
ScreenPoint ClientPoint(const ScreenPoint& clientOrigin, double xTwips, double yTwips);
// A point of the toolbar frame (toolbar, at 0, -80 in the client area), in its own twips, on the screen.
ScreenPoint ToolbarPoint(const ScreenPoint& clientOrigin, double xTwips, double yTwips);

// The largest difference of the two colours' red, green or blue.
int ChannelDifference(uint32_t a, uint32_t b);

}  // namespace e2etest
