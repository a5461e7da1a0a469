/*
 * Builds a private screen for one choice of window manager and compositor, and takes it down with
 * the object. The constructor starts Xvfb, points DISPLAY at it, puts a known picture on the root,
 * then starts the window manager and, if asked, picom; the first step that fails leaves its reason
 * in failure_ and ends the setup. DISPLAY belongs to the whole process, so programs and X queries
 * started meanwhile reach the private server until the destructor restores it. Besides a started
 * process, the code looks for outside signs of readiness: a root property, a selection owner or a
 * socket file.
 */
#include "compositing_desktop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "desktop_session.h"
#include "support/xvfb_server.h"
#include "user_session_desktop.h"
#include "window_manager.h"

namespace e2etest {

namespace fs = std::filesystem;

namespace {

// fluxbox's defaults but for its toolbar (its clock changes the screen every
// minute) and its wallpaper (the root keeps the test's picture).
constexpr char kFluxboxInit[] =
    "session.screen0.toolbar.visible: false\n"
    "session.screen0.slit.autoHide: true\n"
    "session.styleFile: STYLE\n";
constexpr char kFluxboxStyle[] = "background: none\n";

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

bool ManagesTheScreen() {
    // A window manager that follows the desktop conventions sets this property on the root, and
    // xprop then prints a window id; without the property its output has none.
    return RunProgram({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") != std::string::npos;
}

// Whether some client owns the screen's compositing-manager selection.
bool CompositorRuns() {
    // Each call opens a connection of its own and closes it again, even one that failed, since
    // WaitFor may call this many times.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

std::vector<std::string> PrivateEnvironment(const fs::path& home) {
    // The start of a command line, to which the caller adds the program. Going through env changes
    // the variables for that program alone and leaves the test's own HOME as it is.
    return {"env", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(), "XDG_DATA_HOME=" + (home / "data").string()};
}

}  // namespace

CompositingDesktop::CompositingDesktop(const CompositingChoice& choice, int32_t width, int32_t height,
                                       const std::string& scratchFolder) {
    // Copied into a string, because the setenv below may invalidate the pointer. If it stays
    // empty, the destructor unsets DISPLAY.
    if (const char* display = std::getenv("DISPLAY")) previousDisplay_ = display;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = std::make_unique<testsupport::XvfbServer>(std::vector<std::string>{"-screen", "0", screen, "-nolisten", "tcp"});
    if (!server_->Running()) {
        failure_ = "no private Xvfb of " + screen + " could be started: " + server_->Failure();
        return;
    }
    setenv("DISPLAY", server_->Name().c_str(), 1);
    const fs::path home = fs::path(scratchFolder) / (choice.name + "-home");
    std::error_code error;
    fs::create_directories(home / "config", error);
    if (error) {
        failure_ = "could not make " + home.string();
        return;
    }
    // The picture first: a compositor reads the root's background when it starts.
    const std::string picture = (fs::path(scratchFolder) / "known-picture.ppm").string();
    if (!WritePpm(picture, width, height, KnownPictureAt)) {
        failure_ = "could not write " + picture;
        return;
    }
    // Without the variable, the helper program is looked for below the current folder.
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    const std::string setter = (fs::path(build ? build : ".") / "tests" / "e2e" / "root_picture").string();
    if (RunProgram({setter, picture}, 20000).status != 0) {
        failure_ = "could not put the known picture on the root window with " + setter;
        return;
    }
    if (!StartWindowManager(choice, home.string())) return;
    if (!choice.picom.empty()) {
        if (!ProgramOnPath("picom")) {
            failure_ = "picom is not installed (scripts/setup installs it)";
            return;
        }
        // The empty configuration keeps the user's own picom settings out, so only the options of
        // the choice apply.
        std::vector<std::string> command{"picom", "--config", "/dev/null"};
        command.insert(command.end(), choice.picom.begin(), choice.picom.end());
        compositor_ = std::make_unique<BackgroundProgram>(command);
        if (!compositor_->Started() || !WaitFor(CompositorRuns, 8000, 50)) {
            failure_ = "picom did not start compositing";
            return;
        }
    }
}

bool CompositingDesktop::StartWindowManager(const CompositingChoice& choice, const std::string& home) {
    std::vector<std::string> command = PrivateEnvironment(home);
    switch (choice.manager) {
        case CompositingChoice::Manager::Openbox: {
            // The namespace is spelled out because the member function of the same name hides the
            // free one. This case returns at once and skips the checks at the end, so the helper's
            // result alone decides.
            windowManager_ = e2etest::StartWindowManager(WindowManager::Openbox, home, failure_);
            return windowManager_ != nullptr;
        }
        case CompositingChoice::Manager::Fluxbox: {
            const fs::path configuration = fs::path(home) / ".fluxbox";
            std::error_code error;
            fs::create_directories(configuration, error);
            std::string init = kFluxboxInit;
            // The search is case-sensitive, so it passes over "styleFile" and finds the
            // placeholder, whose five letters give way to the path.
            init.replace(init.find("STYLE"), 5, (configuration / "style").string());
            if (error || !WriteFile(configuration / "init", init) || !WriteFile(configuration / "style", kFluxboxStyle)) {
                failure_ = "could not write fluxbox's configuration in " + configuration.string();
                return false;
            }
            command.insert(command.end(), {"fluxbox", "-rc", (configuration / "init").string()});
            break;
        }
        case CompositingChoice::Manager::Xfwm4: {
            // Its settings come from xfconfd over the session bus; the bus (and with it
            // xfconfd, which it starts on demand) is the test's own and ends with it.
            const std::string socket = (fs::path(home) / "bus").string();
            bus_ = std::make_unique<BackgroundProgram>(
                std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket});
            // xfwm4 connects to the bus by this path, so it must not start before the socket
            // exists.
            if (!bus_->Started() || !WaitFor([&] { return fs::exists(socket); }, 5000, 20)) {
                failure_ = "the session bus for xfwm4 did not start";
                return false;
            }
            // env takes the first word without an equals sign as the program, so the assignments
            // have to stand before xfwm4.
            command.insert(command.end(), {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket, "NO_AT_BRIDGE=1", "xfwm4",
                                           "--compositor=on", "--sm-client-disable"});
            break;
        }
    }
    windowManager_ = std::make_unique<BackgroundProgram>(command);
    if (!windowManager_->Started() || !WaitFor(ManagesTheScreen, 8000, 50)) {
        failure_ = choice.name + ": the window manager did not take over the screen";
        return false;
    }
    // xfwm4 is the only choice here that composites by itself; managing the screen does not yet
    // show that its compositor runs.
    if (choice.manager == CompositingChoice::Manager::Xfwm4 && !WaitFor(CompositorRuns, 8000, 50)) {
        failure_ = "xfwm4 did not start its compositor";
        return false;
    }
    return true;
}

CompositingDesktop::~CompositingDesktop() {
    // The clients go before what they depend on: xfwm4 before its bus, and the X server last.
    // After a setup that failed early some of these are still null, and resetting them does
    // nothing.
    compositor_.reset();
    windowManager_.reset();
    bus_.reset();
    server_.reset();
    if (previousDisplay_)
        setenv("DISPLAY", previousDisplay_->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace e2etest
