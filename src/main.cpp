// Tarnvel: starts the main window and runs until the last form is closed; or,
// asked from the command line, grabs straight to a file without a window.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commandline/command_line.h"
#include "commandline/grab_to_file.h"
#include "display/display.h"
#include "runtime/application.h"
#include "runtime/form.h"
#include "runtime/windowless_application.h"
#include "shell/main_window.h"

namespace {

// A variable that is set but empty counts as not set, just like a missing one.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Writes to stderr and hands the status back unchanged, so a caller can report and return in one
// statement while stdout carries just the help and version text.
int Refuse(int status, const std::string& message) {
    std::fprintf(stderr, "tarnvel: %s\n", message.c_str());
    return status;
}

// Without a display the toolkit would abort with a trace; say it plainly.
bool DisplayReady(std::string& error, const char* program) {
    // One of the three is enough: Qt can be told through QT_QPA_PLATFORM to use a platform that
    // needs neither X11 nor Wayland.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        error = std::string("no display found (DISPLAY is not set). Try: xvfb-run -a ") + program;
        return false;
    }
    // The variables only name a display; this second check tells whether there is a backend to
    // work with it, and its own error text goes to the user.
    if (display::Backend() == nullptr) {
        error = display::BackendError();
        return false;
    }
    return true;
}

int RunWindow(int argc, char** argv) {
    // Declared before main_window, so the window is destroyed first if it still exists when this
    // function returns.
    runtime::Application application(argc, argv);
    // The toolkit draws nothing on a palette display: its windows would stay empty.
    if (runtime::Application::ScreenBitsPerPixel() < 15) {
        std::fprintf(stderr, "tarnvel: Tarnvel needs a display of at least 15 bits per pixel\n");
        return 1;
    }
    auto main_window = std::make_unique<tarnvel::MainWindow>();
    // The window's own callback must not destroy the window while it runs, so disposal is put off.
    // The captured pointer is a local that lives until Run has returned.
    main_window->OnUnloaded = [&main_window] { runtime::DisposeLater(main_window); };
    main_window->KeepPlacementBetweenRuns();
    main_window->KeepGrabChoicesBetweenRuns();
    main_window->Load();
    main_window->Show();
    return application.Run();
}

int RunGrab(const tarnvel::CommandLine& commandLine) {
    runtime::WindowlessApplication toolkit;  // fonts for the stamp, no window
    std::string error;
    const int status = tarnvel::GrabToFile(commandLine, error);
    if (status != tarnvel::kStatusDone) return Refuse(status, error);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tarnvel::ParsedCommandLine parsed = tarnvel::ParseCommandLine(arguments);
    // A command line with an error is turned down before its action is looked at, so nothing is
    // half done.
    if (!parsed.error.empty()) return Refuse(tarnvel::kStatusUsage, parsed.error);
    const tarnvel::CommandLine& commandLine = parsed.commandLine;

    switch (commandLine.action) {
        // Help and version are answered before the display check, so they also work where there is
        // no display.
        case tarnvel::CommandLineAction::ShowHelp:
            std::fputs(tarnvel::HelpText("tarnvel").c_str(), stdout);
            return tarnvel::kStatusDone;
        case tarnvel::CommandLineAction::ShowVersion:
            std::fputs(tarnvel::VersionText().c_str(), stdout);
            return tarnvel::kStatusDone;
        case tarnvel::CommandLineAction::GrabWholeScreen:
        case tarnvel::CommandLineAction::GrabArea:
        case tarnvel::CommandLineAction::GrabDraggedArea:
        case tarnvel::CommandLineAction::GrabActiveWindow:
        case tarnvel::CommandLineAction::GrabWindow: {
            // The output is checked before the display is needed, so a refused one costs no grab.
            // CheckOutput reports twice: the text says whether it refused, and status carries the
            // exit code to return with it.
            int status = tarnvel::kStatusDone;
            const std::string refused = tarnvel::CheckOutput(commandLine.output, status);
            if (!refused.empty()) return Refuse(status, refused);
            std::string error;
            if (!DisplayReady(error, argv[0])) return Refuse(tarnvel::kStatusFailed, error);
            return RunGrab(commandLine);
        }
        // The one action that leaves the switch; the rest return from inside it.
        case tarnvel::CommandLineAction::ShowWindow: break;
    }
    std::string error;
    if (!DisplayReady(error, argv[0])) return Refuse(1, error);
    return RunWindow(argc, argv);
}
