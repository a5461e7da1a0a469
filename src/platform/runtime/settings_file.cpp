/*
 * Works out where an application's settings file belongs and puts into words why that file cannot
 * be read or written. LocateSettingsFile comes first and gives either a path or a reason for
 * having none; the other functions take that path. WhyNotRead and MakeFolderOf answer with an
 * empty string when nothing is in the way, while WhyNotWritten is for after a write has failed.
 * Nothing is remembered here, so each call looks at the environment or the disk afresh.
 */
#include "runtime/detail/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "kernel/replacement_file.h"

namespace runtime::detail {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Closes the descriptor on every way out.
struct OpenedFile {
    int descriptor = -1;
    ~OpenedFile() {
        if (descriptor >= 0) ::close(descriptor);
    }
};

}  // namespace

SettingsLocation LocateSettingsFile(const std::string& name) {
    const std::string tail = "/" + name + "/" + name + ".conf";
    // A relative XDG_CONFIG_HOME is no setting at all, as the XDG rules say.
    const std::string config = Variable("XDG_CONFIG_HOME");
    if (!config.empty() && config.front() == '/') return {config + tail, {}};
    const std::string home = Variable("HOME");
    if (home.empty()) return {{}, "There is no home folder (HOME is not set)."};
    if (home.front() != '/') return {{}, "There is no home folder (HOME is '" + home + "', not a full path)."};
    // Only the home folder itself must exist; .config and the folders below it can be made later
    // by MakeFolderOf.
    if (!IsFolder(home)) return {{}, "The home folder '" + home + "' does not exist."};
    // For HOME=/home/u and the name app this gives /home/u/.config/app/app.conf. A home of "/" is
    // dropped so that the path does not begin with two slashes.
    return {(home == "/" ? "" : home) + "/.config" + tail, {}};
}

std::string WhyNotRead(const std::string& path) {
    // Without blocking: a pipe put in the file's place must not hold the start.
    OpenedFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.descriptor < 0) {
        // A file or folder that is not there yet is the normal first run, not a reason to leave
        // the settings alone.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return errno == EACCES ? "You are not allowed to read it." : "It could not be read.";
    }
    // Asked of the open descriptor, not the path, so the answer is about the very file that was
    // opened even if the name is replaced meanwhile.
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0) return "It could not be read.";
    if (S_ISDIR(status.st_mode)) return "It is a folder.";
    if (!S_ISREG(status.st_mode)) return "It is not a regular file.";
    if (status.st_size > kLargestSettingsFile)
        return "It is larger than " + std::to_string(kLargestSettingsFile / 1024) + " KiB.";
    return {};
}

// Makes the missing folders from the top down. For /home/u/.config/app/app.conf it tries /home,
// /home/u, /home/u/.config and /home/u/.config/app; the search starts at 1 to pass over the
// leading slash, and the last round, with slash at npos, takes the whole folder.
std::string MakeFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0) {
            // Copied at once, because the stat inside IsFolder may overwrite errno. EEXIST can
            // also mean that another process made the folder between the check and mkdir, which
            // the second look accepts.
            const int error = errno;
            if (error == EEXIST || error == ENOTDIR) {
                if (!IsFolder(part)) return "'" + part + "' is not a folder.";
            } else {
                return kernel::PlainFileCause(error);
            }
        }
        if (slash == std::string::npos) return {};
    }
}

std::string WhyNotWritten(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return kernel::PlainFileCause(errno);
    // A missing file is no obstacle here, as a folder that passed the check above lets it be
    // created.
    if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return kernel::PlainFileCause(errno);
    // Nothing stands in the way now: the disk, or a moment's trouble.
    return "The file could not be written.";
}

}  // namespace runtime::detail
