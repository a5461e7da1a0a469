/*
 * Makes places where writes fail: one tmpfs filled up, one remounted read-only, and a cap on file
 * size for the whole process. Mounting is tried only when the environment allows it, and flags
 * record what succeeded, so each destructor undoes just that.
 */
#include "small_file_systems.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace soaktest {

namespace fs = std::filesystem;

namespace {

bool MayMount() {
    const char* allowed = std::getenv("TARNVEL_SOAK_PRIVATE_MOUNTS");
    return allowed && std::strcmp(allowed, "1") == 0;
}

bool MountSmallTmpfs(const fs::path& at) {
    return ::mount("tarnvel-soak", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0755") == 0;
}

}  // namespace

SmallFileSystems::SmallFileSystems(const fs::path& under) : full_(under / "full"), readOnly_(under / "read-only") {
    fs::create_directories(full_);
    if (!MayMount()) return;
    fullMounted_ = MountSmallTmpfs(full_);
    if (fullMounted_) FillUp();
    fs::create_directories(readOnly_);
    if (MountSmallTmpfs(readOnly_)) {
        readOnlyMounted_ = true;
        readOnlyKept_ = "an earlier picture on a read-only file system";
        std::ofstream(readOnly_ / "kept.bmp", std::ios::binary) << readOnlyKept_;
        // The kept file needs a writable mount, so read-only comes as a second step. If that step
        // fails the mount is dropped, and ReadOnlyFolder returns nothing.
        if (::mount(nullptr, readOnly_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            ::umount2(readOnly_.c_str(), MNT_DETACH);
            readOnlyMounted_ = false;
        }
    }
}

SmallFileSystems::~SmallFileSystems() {
    // A detached mount leaves the tree at once, even while a file on it is still open.
    if (fullMounted_) ::umount2(full_.c_str(), MNT_DETACH);
    if (readOnlyMounted_) ::umount2(readOnly_.c_str(), MNT_DETACH);
}

void SmallFileSystems::FillUp() {
    if (!fullMounted_) return;
    const fs::path filler = full_ / "filler";
    // Appending lets a repeated call carry on at the end of the filler; from offset 0 it would
    // only overwrite space already taken.
    const int file = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return;
    const std::vector<char> block(4096, 'x');
    // whole blocks while they fit, then single bytes to the last one
    while (::write(file, block.data(), block.size()) > 0) {
    }
    while (::write(file, block.data(), 1) > 0) {
    }
    ::close(file);
}

std::optional<fs::path> SmallFileSystems::ReadOnlyFolder() const {
    if (!readOnlyMounted_) return std::nullopt;
    return readOnly_;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
    rlimit limited = previous_;
    // Only the soft limit moves. The hard one stays, so the destructor can raise the soft one
    // again without privileges.
    limited.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &previous_);
}

}  // namespace soaktest
