/*
 * Gives a test its own X display and restores the old one afterwards. The constructor goes through
 * server, DISPLAY, DPI resource, monitors and window manager in that order, and a step that fails
 * ends it with the reason in failure_. The programs it runs find the server through DISPLAY, which
 * the whole process shares, so that has to change before they start. The destructor stops what was
 * started, then puts DISPLAY back.
 */
#include "scaled_desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/xvfb_server.h"

namespace e2etest {

namespace fs = std::filesystem;

namespace {

// At 96 DPI a pixel is 25.4 / 96 mm, hence 254 / 960 in whole numbers, rounded down: 1024 x 768 at
// 0, 0 becomes 1024/270x768/203+0+0.
std::string MonitorGeometry(const Monitor& monitor) {
    // Width/millimetres x height/millimetres + x + y; the millimetres say 96 DPI.
    const auto millimetres = [](int32_t pixels) { return std::to_string(pixels * 254 / 960); };
    return std::to_string(monitor.width) + "/" + millimetres(monitor.width) + "x" + std::to_string(monitor.height) +
           "/" + millimetres(monitor.height) + "+" + std::to_string(monitor.x) + "+" + std::to_string(monitor.y);
}

}  // namespace

ScaledDesktop::ScaledDesktop(const DesktopLayout& layout, const std::string& scratchFolder) {
    if (const char* display = std::getenv("DISPLAY")) previousDisplay_ = display;
    // On failure DISPLAY has not been touched yet.
    if (!StartServer(layout)) return;
    setenv("DISPLAY", display_.c_str(), 1);

    if (layout.dotsPerInch > 0) {
        const std::string resources = (fs::path(scratchFolder) / "resources").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // xrdb reads it.
        std::ofstream(resources) << "Xft.dpi:\t" << layout.dotsPerInch << "\n";
        if (RunProgram({"xrdb", "-nocpp", "-merge", resources}).status != 0) {
            failure_ = "xrdb could not set Xft.dpi";
            return;
        }
    }
    // The first monitor takes the screen's output; the others stand beside it.
    for (std::size_t i = 0; i < layout.monitors.size(); ++i) {
        const Monitor& monitor = layout.monitors[i];
        if (RunProgram({"xrandr", "--setmonitor", monitor.name, MonitorGeometry(monitor), i == 0 ? "screen" : "none"})
                .status != 0) {
            failure_ = "xrandr could not set monitor " + monitor.name;
            return;
        }
    }
    windowManager_ = StartWindowManager(layout.manager, scratchFolder, failure_);
}

bool ScaledDesktop::StartServer(const DesktopLayout& layout) {
    const std::string screen = std::to_string(layout.width) + "x" + std::to_string(layout.height) + "x24";
    server_ = std::make_unique<testsupport::XvfbServer>(std::vector<std::string>{"-screen", "0", screen, "-nolisten", "tcp"});
    if (!server_->Running()) {
        failure_ = "no private Xvfb of " + screen + " could be started: " + server_->Failure();
        return false;
    }
    // Set only once the server runs, so Display() stays empty after a failure.
    display_ = server_->Name();
    return true;
}

ScaledDesktop::~ScaledDesktop() {
    windowManager_.reset();
    server_.reset();
    if (previousDisplay_) {
        setenv("DISPLAY", previousDisplay_->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

std::vector<Monitor> ScaledDesktop::ListedMonitors() const {
    // " 0: LEFT 1024/270x768/203+0+0  screen"
    std::vector<Monitor> monitors;
    std::istringstream lines(RunProgram({"xrandr", "--listmonitors"}).output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string index, name, geometry;
        // Skips the heading too: "Monitors: 1" has no third word.
        if (!(words >> index >> name >> geometry) || index.back() != ':') continue;
        Monitor monitor;
        // xrandr puts + before an automatic monitor and * before the primary one, so "+*LEFT"
        // gives LEFT.
        monitor.name = name.substr(name.find_first_not_of("+*"));
        int32_t millimetresWide = 0, millimetresHigh = 0;
        // All six numbers must be read or the line is dropped; the millimetres are then discarded.
        if (std::sscanf(geometry.c_str(), "%d/%dx%d/%d+%d+%d", &monitor.width, &millimetresWide, &monitor.height,
                        &millimetresHigh, &monitor.x, &monitor.y) == 6) {
            monitors.push_back(monitor);
        }
    }
    return monitors;
}

}  // namespace e2etest
