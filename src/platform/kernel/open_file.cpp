/*
 * Gives Win32-style open, close and set-time calls over POSIX descriptors; HFILE owns its
 * descriptor and closes it on destruction or when another is moved in.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/file_time.h"
#include "kernel/kernel.h"

namespace kernel {

HFILE& HFILE::operator=(HFILE&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) close(descriptor_);
        descriptor_ = other.descriptor_;
        // The source gives up its descriptor, so its destructor cannot close the one now held
        // here.
        other.descriptor_ = -1;
    }
    return *this;
}

HFILE::~HFILE() {
    if (descriptor_ >= 0) close(descriptor_);
}

HFILE _lopen(const std::string& path, int mode) {
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode & 0x03) {
        case OF_READ: flags |= O_RDONLY; break;
        case OF_WRITE: flags |= O_WRONLY; break;
        case OF_READWRITE: flags |= O_RDWR; break;
        // The two low bits can also be 3, which names no access mode: the result is an empty
        // HFILE, and open is not called.
        default: return HFILE();
    }
    return HFILE(open(path.c_str(), flags));
}

int _lclose(HFILE& file) {
    if (!file) return HFILE_ERROR;
    return close(file.Release()) == 0 ? 0 : HFILE_ERROR;
}

bool SetFileTime(const HFILE& file, const FILETIME* /*creationTime: POSIX cannot set it*/,
                 const FILETIME* lastAccessTime, const FILETIME* lastWriteTime) {
    if (!file) return false;
    timespec times[2];
    // UTIME_OMIT keeps the file's present time, so a null pointer changes nothing and tv_sec needs
    // no value.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (lastAccessTime) times[0] = ToTimespec(*lastAccessTime);
    if (lastWriteTime) times[1] = ToTimespec(*lastWriteTime);
    return futimens(file.Descriptor(), times) == 0;
}

}  // namespace kernel
