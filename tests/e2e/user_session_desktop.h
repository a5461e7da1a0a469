#pragma once
// The desktop of the user's session: a private Xvfb (1920 x 1080 for the
// whole session) with a window manager (openbox unless told) on a free
// display of its own, a known picture on the root window painted by
// ImageMagick, and what a user does there beyond the shared desktop helpers:
// clicks and drags that give the program time to see each step, keys typed
// one at a time for menus.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "outside_programs.h"
#include "support/xvfb_server.h"
#include "window_manager.h"

namespace e2etest {

// Every pixel tells where it is; never the grab frame's pure red, never the stamp's grey.
uint32_t KnownPictureAt(int32_t x, int32_t y);

class SessionDesktop {
public:
    // Starts the server and the window manager and paints the picture; DISPLAY points at it from then on.
    SessionDesktop(int32_t width, int32_t height, const std::string& scratchFolder,
                   WindowManager manager = WindowManager::Openbox);
    ~SessionDesktop();
    SessionDesktop(const SessionDesktop&) = delete;
    SessionDesktop& operator=(const SessionDesktop&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Failure() const { return failure_; }
    const std::string& Display() const { return display_; }

private:
    std::unique_ptr<testsupport::XvfbServer> server_;
    std::unique_ptr<BackgroundProgram> windowManager_;
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
    bool ready_ = false;
    std::string failure_;
};

// Hidden windows too, unlike SearchVisibleWindows.
std::vector<std::string> SearchAllWindows(const std::vector<std::string>& how);

// Unlike MoveAndClick, waits after the move so the program sees the pointer arrive.
void ClickAt(int32_t x, int32_t y);
// Presses at from, moves there in a few steps, releases at to.
void DragMouse(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
// Keys, one press after another, with a pause for menus to open between them.
void PressKeys(const std::vector<std::string>& keys);

}  // namespace e2etest
