/*
 * Looks up one path with a single statx call and translates the result into a find record: mode
 * bits become attributes, and timestamps go through ToFileTime. The handle returned carries only a
 * found flag, so no system resource stays open between FindFirstFileA and FindClose.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "kernel/file_time.h"
#include "kernel/kernel.h"

namespace kernel {
namespace {

uint32_t AttributesOf(mode_t mode) {
    uint32_t attributes = 0;
    // Only the owner's write bit counts: mode 0464 is read-only although the group may write.
    if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISDIR(mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// "a/b.jpg" gives "b.jpg"; a path ending in a slash gives an empty name.
std::string NameWithoutFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FindHandle FindFirstFileA(const std::string& fileName, WIN32_FIND_DATAA* findData) {
    // statx, not a directory scan: the name is taken as it stands, wildcards and all.
    struct statx status {};
    // Symbolic links are followed, so the record describes the target, and a dangling link counts
    // as not found.
    if (fileName.empty() ||
        statx(AT_FDCWD, fileName.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return FindHandle();
    // A null findData makes the call a plain existence test.
    if (findData) {
        const auto toTimespec = [](const struct statx_timestamp& stamp) {
            timespec time{};
            time.tv_sec = static_cast<time_t>(stamp.tv_sec);
            time.tv_nsec = static_cast<long>(stamp.tv_nsec);
            return time;
        };
        findData->dwFileAttributes = AttributesOf(status.stx_mode);
        findData->permissionBits = status.stx_mode & 07777;
        findData->nFileSize = status.stx_size;
        findData->ftLastAccessTime = ToFileTime(toTimespec(status.stx_atime));
        findData->ftLastWriteTime = ToFileTime(toTimespec(status.stx_mtime));
        // Without a birth time the file system keeps none; its last write is the best stand-in.
        findData->ftCreationTime = (status.stx_mask & STATX_BTIME) ? ToFileTime(toTimespec(status.stx_btime))
                                                                   : findData->ftLastWriteTime;
        findData->cFileName = NameWithoutFolder(fileName);
    }
    return FindHandle::Found();
}

// Closing an empty or already closed handle returns false.
bool FindClose(FindHandle& handle) {
    if (!handle) return false;
    handle.Close();
    return true;
}

}  // namespace kernel
