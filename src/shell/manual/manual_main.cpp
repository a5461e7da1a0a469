// The help program: Tarnvel's own manual window, showing docs/manual.html.
// Started by the main window's Help. It finds the manual beside itself in the
// build folder, or where the install put it.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/application.h"
#include "runtime/document_window.h"
#include "runtime/message_box.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTitle[] = "Tarnvel Manual";

fs::path OwnFolder(const char* argumentZero) {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) executable = fs::absolute(argumentZero, error);
    return executable.parent_path();
}

// Beside the program in the build folder; else the installed place, relative
// to where the program was installed.
fs::path FindManual(const fs::path& ownFolder) {
    const fs::path candidates[] = {ownFolder / "docs" / "manual.html",
                                   ownFolder / TARNVEL_MANUAL_FROM_HELPER / "manual.html"};
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal();
    }
    return candidates[0];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path manual = FindManual(OwnFolder(argv[0]));
    runtime::Application application(argc, argv);
    runtime::DocumentWindow window;
    if (!window.Open(manual.string(), kTitle)) {
        const std::string message = "The manual is missing: " + manual.string();
        std::fprintf(stderr, "manual: %s\n", message.c_str());
        runtime::MsgBox(message, runtime::MsgCritical, kTitle);
        return 1;
    }
    window.RunUntilClosed();
    return 0;
}
