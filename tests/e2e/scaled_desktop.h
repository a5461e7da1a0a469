#pragma once
// A desktop of its own for one end-to-end test: a private Xvfb of a given
// size, the DPI a desktop asks for through the X resources (Xft.dpi, as xrdb
// sets it), RandR monitors laid over the screen (xrandr --setmonitor), and a
// window manager (openbox or icewm). While it lives, DISPLAY names it, so every outside program
// the test runs (xdotool, import, the program under test) meets it.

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

struct Monitor {
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct DesktopLayout {
    int32_t width = 1024, height = 768;
    int dotsPerInch = 0;            // 0: no Xft.dpi set
    std::vector<Monitor> monitors;  // none: the screen is one monitor
    WindowManager manager = WindowManager::Openbox;
};

class ScaledDesktop {
public:
    // Check Ready() afterwards; Failure() says why not.
    ScaledDesktop(const DesktopLayout& layout, const std::string& scratchFolder);
    ~ScaledDesktop();
    ScaledDesktop(const ScaledDesktop&) = delete;
    ScaledDesktop& operator=(const ScaledDesktop&) = delete;

    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    const std::string& Display() const { return display_; }

    // The monitors as xrandr lists them now.
    std::vector<Monitor> ListedMonitors() const;

private:
    bool StartServer(const DesktopLayout& layout);

    std::optional<std::string> previousDisplay_;
    std::string display_;
    std::unique_ptr<testsupport::XvfbServer> server_;
    std::unique_ptr<BackgroundProgram> windowManager_;
    std::string failure_;
};

}  // namespace e2etest
