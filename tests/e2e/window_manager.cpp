#include "window_manager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "desktop_session.h"
#include "support/window_manager_ready.h"

namespace e2etest {

namespace fs = std::filesystem;

namespace {

// icewm's defaults but for its taskbar: its clock changes the screen every
// second, and it would take the bottom of a small screen.
constexpr char kIceWmPreferences[] = "ShowTaskBar=0\n";
// icewm leaves a window that asks for no title bar without a border too,
// unless told otherwise, as its own example does for evince: told here, so
// that the grab frame gets the border the design gives it.
constexpr char kIceWmWindowOptions[] = "tarnvel.dBorder: 1\n";

// i3 tiles unless told: every window floats, as on a desktop of overlapping
// windows. No bar: its clock would change the screen.
constexpr char kI3Configuration[] =
    "# i3 config file (v4)\n"
    "font pango:monospace 8\n"
    "for_window [class=\".*\"] floating enable\n";
// fvwm3's stock focus (sloppy, a click raises) without its panels and pager,
// which would change the screen.
constexpr char kFvwm3Configuration[] =
    "DesktopSize 1x1\n"
    "Style * SloppyFocus, MouseFocusClickRaises\n";
// jwm's stock focus (sloppy) without its tray, whose clock would change the screen.
constexpr char kJwmConfiguration[] =
    "<?xml version=\"1.0\"?>\n"
    "<JWM>\n"
    "  <FocusModel>sloppy</FocusModel>\n"
    "</JWM>\n";

// The environment a window manager runs in: a home and XDG folders of its own.
std::vector<std::string> PrivateEnvironment(const fs::path& home) {
    return {"env",
            "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_STATE_HOME=" + (home / "state").string()};
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

std::string WindowManagerName(WindowManager manager) {
    switch (manager) {
        case WindowManager::Openbox: return "openbox";
        case WindowManager::IceWm: return "icewm";
        case WindowManager::I3: return "i3";
        case WindowManager::Fvwm3: return "fvwm3";
        case WindowManager::Jwm: return "jwm";
    }
    return "unknown";
}

std::unique_ptr<BackgroundProgram> StartWindowManager(WindowManager manager, const std::string& privateFolder,
                                                      std::string& failure) {
    const std::string name = WindowManagerName(manager);
    const fs::path home = fs::path(privateFolder) / (name + "-home");
    std::error_code error;
    fs::create_directories(home / "config", error);
    if (error) {
        failure = "could not make " + home.string() + ": " + error.message();
        return nullptr;
    }
    if (!ProgramOnPath(name)) {
        failure = name + " is not installed (scripts/setup installs it)";
        return nullptr;
    }
    std::vector<std::string> command = PrivateEnvironment(home);
    switch (manager) {
        case WindowManager::Openbox:
            for (const std::string& word : testsupport::OpenboxCommand()) command.push_back(word);
            break;
        case WindowManager::IceWm: {
            const fs::path configuration = home / "icewm";
            fs::create_directories(configuration, error);
            if (error || !WriteFile(configuration / "preferences", kIceWmPreferences) ||
                !WriteFile(configuration / "winoptions", kIceWmWindowOptions)) {
                failure = "could not write icewm's configuration in " + configuration.string();
                return nullptr;
            }
            command.insert(command.end(), {"ICEWM_PRIVCFG=" + configuration.string(), "icewm"});
            break;
        }
        case WindowManager::I3:
        case WindowManager::Fvwm3:
        case WindowManager::Jwm: {
            const fs::path configuration = home / (name + ".config");
            const char* text = manager == WindowManager::I3      ? kI3Configuration
                               : manager == WindowManager::Fvwm3 ? kFvwm3Configuration
                                                                 : kJwmConfiguration;
            if (!WriteFile(configuration, text)) {
                failure = "could not write " + configuration.string();
                return nullptr;
            }
            if (manager == WindowManager::I3) {
                // Its socket in the private home, and no log in shared memory.
                command.insert(command.end(), {"i3", "-c", configuration.string(), "--shmlog-size", "0"});
            } else if (manager == WindowManager::Fvwm3) {
                command.insert(command.end(), {"fvwm3", "-f", configuration.string()});
            } else {
                command.insert(command.end(), {"jwm", "-f", configuration.string()});
            }
            break;
        }
    }
    const char* display = std::getenv("DISPLAY");
    auto program = std::make_unique<BackgroundProgram>(command);
    std::string why = "it did not start";
    if (!display || !program->Started() || !testsupport::WaitUntilWindowsAreManaged(display, 15000, why)) {
        failure = name + " did not take over the screen on " + std::string(display ? display : "(no DISPLAY)") + ": " + why;
        return nullptr;
    }
    return program;
}

}  // namespace e2etest
