#include "ijl/jpeg_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ijl::detail {
namespace {

class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    int Descriptor() const { return descriptor_; }
    bool Close() { return close(std::exchange(descriptor_, -1)) == 0; }

private:
    int descriptor_;
};

bool WriteAll(int descriptor, const uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

IJLERR WriteWholeFile(const char* path, const uint8_t* bytes, std::size_t size) {
    // A file we create we may remove again; one that was there (the caller's
    // temporary file) we only empty, so a failure leaves nothing of ours.
    bool created = true;
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0 && errno == EEXIST) {
        created = false;
        descriptor = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    }
    if (descriptor < 0) return IJL_FILE_OPEN_ERROR;
    OpenFile file(descriptor);
    const bool written = WriteAll(file.Descriptor(), bytes, size) && fsync(file.Descriptor()) == 0;
    if (written && file.Close()) return IJL_OK;
    if (created) {
        unlink(path);
    } else {
        // If even this fails the caller still removes its own file.
        [[maybe_unused]] const int emptied =
            file.Descriptor() >= 0 ? ftruncate(file.Descriptor(), 0) : truncate(path, 0);
    }
    return IJL_FILE_WRITE_ERROR;
}

}  // namespace ijl::detail
