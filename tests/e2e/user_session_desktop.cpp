/*
 * Runs a private X server with a window manager and a computed picture on its root window, and
 * sends mouse and key input through xdotool. The constructor points DISPLAY at the server before
 * it starts the window manager, because programs run from here on find the server there.
 * KnownPictureAt supplies both the painted picture and the colour the screenshot is checked
 * against. The input functions leave fixed pauses between events and do not check how the program
 * responded.
 */
#include "user_session_desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/xvfb_server.h"

namespace e2etest {

namespace fs = std::filesystem;

namespace {

// Display numbers this test may take (the first one that is free).

}  // namespace

// Red and green hold the low bytes of x and y, blue their higher bits: 300, 500 gives 0x2CF45E,
// with blue 0x40 + 5 * 6. Blue fits its byte while x is below 8192 and y below 2048.
uint32_t KnownPictureAt(int32_t x, int32_t y) {
    const uint32_t red = x & 0xFF, green = y & 0xFF;
    const uint32_t blue = 0x40 + ((x >> 8) | ((y >> 8) << 2)) * 6;
    return (red << 16) | (green << 8) | blue;
}

SessionDesktop::SessionDesktop(int32_t width, int32_t height, const std::string& scratchFolder,
                               WindowManager manager) {
    // The flag tells an unset DISPLAY from an empty one, so the destructor can restore either.
    if (const char* display = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = display;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = std::make_unique<testsupport::XvfbServer>(std::vector<std::string>{"-screen", "0", screen, "-nolisten", "tcp"});
    if (!server_->Running()) {
        failure_ = "no private Xvfb of " + screen + ": " + server_->Failure();
        return;
    }
    display_ = server_->Name();
    setenv("DISPLAY", display_.c_str(), 1);
    windowManager_ = StartWindowManager(manager, scratchFolder, failure_);
    if (!windowManager_) return;
    const std::string picture = (fs::path(scratchFolder) / "known-picture.ppm").string();
    if (!WritePpm(picture, width, height, KnownPictureAt)) {
        failure_ = "could not write " + picture;
        return;
    }
    // display paints the root window and ends (with 1 even when it did)
    RunProgram({"display", "-window", "root", picture}, 20000);
    Screenshot shown;
    // The exit status of display settles nothing, so one pixel decides; the size is compared
    // first, so that this pixel lies inside the screenshot.
    if (!TakeScreenshot(scratchFolder, shown) || shown.width != width || shown.height != height ||
        shown.At(width / 3, height / 2) != KnownPictureAt(width / 3, height / 2)) {
        failure_ = "the root window does not show the known picture";
        return;
    }
    ready_ = true;
}

SessionDesktop::~SessionDesktop() {
    windowManager_.reset();
    server_.reset();
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

std::vector<std::string> SearchAllWindows(const std::vector<std::string>& how) {
    std::vector<std::string> arguments{"xdotool", "search"};
    arguments.insert(arguments.end(), how.begin(), how.end());
    std::istringstream ids(RunProgram(arguments).output);
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
}

void ClickAt(int32_t x, int32_t y) {
    MoveMouse(x, y);
    Pause(100);
    Xdotool({"click", "1"});
}

void DragMouse(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    MoveMouse(fromX, fromY);
    Pause(150);
    MoveMouse(fromX + 1, fromY);  // a move inside, so the place is seen before the press
    MoveMouse(fromX, fromY);
    Pause(100);
    Xdotool({"mousedown", "1"});
    Pause(100);
    // Multiplying before dividing makes step 4 land exactly on the target: from 800 to 400 the
    // stops are 700, 600, 500 and 400.
    for (int step = 1; step <= 4; ++step) {
        MoveMouse(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
        Pause(60);
    }
    Pause(100);
    Xdotool({"mouseup", "1"});
}

void PressKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        // A chord such as "alt+f" is one entry; the pause also follows the last key.
        Xdotool({"key", key});
        Pause(250);
    }
}

}  // namespace e2etest
