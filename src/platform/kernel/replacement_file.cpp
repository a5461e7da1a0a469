#include "kernel/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace kernel {
namespace {

constexpr int kNameAttempts = 16;

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Sixteen random hexadecimal digits from the kernel's generator.
bool RandomSuffix(std::string& out) {
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) return false;
    static const char kDigits[] = "0123456789abcdef";
    out.clear();
    for (int i = 0; i < 16; ++i, value >>= 4) out.push_back(kDigits[value & 0xF]);
    return true;
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable; some file systems refuse, which changes nothing.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

ReplacementFile::ReplacementFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Fail(int error) {
    error_ = error;
    return false;
}

bool ReplacementFile::Create() {
    Discard();
    if (targetPath_.empty() || targetPath_.back() == '/') return Fail(EISDIR);
    const std::string folder = FolderOf(targetPath_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string suffix;
        if (!RandomSuffix(suffix)) return Fail(errno);
        std::string candidate = folder + "/.tarnvel-" + suffix + ".tmp";
        const int descriptor =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            temporaryPath_ = std::move(candidate);
            committed_ = false;
            return true;
        }
        if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
}

bool ReplacementFile::Write(const void* data, std::size_t size) {
    if (descriptor_ < 0) return Fail(EBADF);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        if (written == 0) return Fail(EIO);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacementFile::Commit() {
    if (descriptor_ < 0) return Fail(EBADF);
    if (fsync(descriptor_) != 0) return Fail(errno);
    const int descriptor = std::exchange(descriptor_, -1);
    if (close(descriptor) != 0) return Fail(errno);
    if (rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    SyncFolder(FolderOf(targetPath_));
    return true;
}

void ReplacementFile::Discard() {
    if (descriptor_ >= 0) close(std::exchange(descriptor_, -1));
    if (!temporaryPath_.empty() && !committed_) unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    committed_ = false;
}

}  // namespace kernel
