/*
 * Asks the system afresh on each check, so a failed call, as for a missing path, reads as no;
 * FolderOf works on the text alone.
 */
#include "kernel/path_checks.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kernel {

bool IsFolder(const std::string& path) {
    struct stat found {};
    return stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

// A new entry takes write and search permission both; access judges by the real user id, not the
// effective one.
bool MayCreateFilesIn(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool IsProgramFile(const std::string& path) {
    struct stat found {};
    return stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace kernel
