// The help program: opens docs/manual.html, which the build places beside it,
// with the desktop's opener. Started by the main window's Help button.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path OwnFolder(const char* argumentZero) {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) executable = std::filesystem::absolute(argumentZero, error);
    return executable.parent_path();
}

// Runs the opener with an argument list (no shell, so no path can change the
// command) and returns its exit status.
int OpenWithDesktop(const std::string& target) {
    std::vector<char*> arguments{const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments.data(), environ);
    if (spawned != 0) {
        std::fprintf(stderr, "manual: cannot start xdg-open: %s\n", std::strerror(spawned));
        return 127;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int, char** argv) {
    const std::filesystem::path manual = OwnFolder(argv[0]) / "docs" / "manual.html";
    std::error_code error;
    if (!std::filesystem::is_regular_file(manual, error)) {
        std::fprintf(stderr, "manual: the manual is missing: %s\n", manual.c_str());
        return 1;
    }
    return OpenWithDesktop(manual.string());
}
