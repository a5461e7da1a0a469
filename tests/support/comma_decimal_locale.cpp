/*
 * Builds a locale in a temporary folder, then offers it to child processes as environment
 * variables or to this process through setlocale. The folder goes away with its
 * CommaDecimalLocale, so that object has to outlive whatever still loads the locale from it. A
 * failed build is kept as text for the caller to read.
 */
#include "support/comma_decimal_locale.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace testsupport {

namespace {

// Runs the program from its argument list; its exit status, -1 when it did not run.
int Run(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is silenced; error messages still reach the test's own standard error.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    pid_t ended = -1;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    // A child ended by a signal has no exit status and counts as -1, like one that never started.
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnvel-locale-XXXXXX";
    // mkdtemp writes the real name over the X's in place. On failure folder_ stays empty, which
    // tells the destructor there is nothing to remove.
    if (!mkdtemp(pattern.data())) {
        failure_ = "cannot make a folder for the locale";
        return;
    }
    folder_ = pattern;
    // localedef reads the sources of the package "locales" (scripts/packages-test.txt).
    const int status = Run({"localedef", "-i", "de_DE", "-f", "UTF-8", folder_ + "/" + kName});
    if (status != 0 || !std::filesystem::exists(folder_ + "/" + kName + "/LC_NUMERIC")) {
        failure_ = "localedef could not build " + std::string(kName) + " (exit status " + std::to_string(status) +
                   "); is the package locales installed?";
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> CommaDecimalLocale::Environment() const {
    return {std::string("LC_ALL=") + kName, "LOCPATH=" + folder_};
}

ProcessInLocale::ProcessInLocale(const CommaDecimalLocale& locale) {
    // Copied, because a later setlocale call may overwrite the string it returned.
    if (const char* current = std::setlocale(LC_ALL, nullptr)) before_ = current;
    if (const char* locpath = std::getenv("LOCPATH")) {
        hadLocpath_ = true;
        locpathBefore_ = locpath;
    }
    // The C library reads LOCPATH each time a locale is set.
    setenv("LOCPATH", locale.Folder().c_str(), 1);
    // Leaving early is fine for the environment: the destructor puts LOCPATH back in either case.
    if (!locale.Made() || !std::setlocale(LC_ALL, CommaDecimalLocale::kName)) return;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    // Formatting a number shows that the comma is really in effect, beyond setlocale having
    // accepted the name.
    writesComma_ = std::string(text) == "1,5";
}

ProcessInLocale::~ProcessInLocale() {
    std::setlocale(LC_ALL, before_.empty() ? "C" : before_.c_str());
    // An empty LOCPATH differs from an unset one, so a flag and not the saved text decides.
    if (hadLocpath_) {
        setenv("LOCPATH", locpathBefore_.c_str(), 1);
    } else {
        unsetenv("LOCPATH");
    }
}

}  // namespace testsupport
