#include "kernel/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace kernel {
namespace {

constexpr int kNameAttempts = 16;
constexpr int kMostLinks = 40;  // as the kernel's own limit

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

bool RandomName(const std::string& folder, std::string& out) {
    std::string suffix;
    if (!RandomSuffix(suffix)) return false;
    out = folder + "/.tarnvel-" + suffix + ".tmp";
    return true;
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable; some file systems refuse, which changes nothing.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

bool WriteAll(int descriptor, const uint8_t* bytes, std::size_t size, off_t offset, bool positioned, int& error) {
    while (size > 0) {
        const ssize_t written = positioned ? pwrite(descriptor, bytes, size, offset) : write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

// Past a file-size limit the system would end the program; a write that
// fails with EFBIG is a failure we can report.
void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

// An unnamed file can be linked in through /proc only.
bool CanLinkUnnamedFiles() { return access("/proc/self/fd", X_OK) == 0; }

}  // namespace

ReplacementFile::ReplacementFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Fail(int error) {
    error_ = error;
    return false;
}

// Follows the target's links to the file they lead to (or to the name a
// dangling one gives), and remembers what is there.
bool ReplacementFile::Resolve() {
    if (targetPath_.empty() || targetPath_.back() == '/') return Fail(EISDIR);
    std::string path = targetPath_;
    for (int hop = 0;; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) return Fail(errno);
            replacing_ = false;
            break;
        }
        if (S_ISLNK(status.st_mode)) {
            if (hop >= kMostLinks) return Fail(ELOOP);
            std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 2);
            const ssize_t length = readlink(path.c_str(), link.data(), link.size());
            if (length < 0) return Fail(errno);
            if (static_cast<std::size_t>(length) >= link.size()) return Fail(ENAMETOOLONG);
            std::string next(link.data(), static_cast<std::size_t>(length));
            if (next.empty()) return Fail(ENOENT);
            path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
            continue;
        }
        if (S_ISDIR(status.st_mode)) return Fail(EISDIR);
        if (!S_ISREG(status.st_mode)) return Fail(ENOTREGULAR);
        replacing_ = true;
        old_.mode = status.st_mode & 07777;
        old_.owner = status.st_uid;
        old_.group = status.st_gid;
        old_.accessSeconds = status.st_atim.tv_sec;
        old_.accessNanoseconds = status.st_atim.tv_nsec;
        old_.modifySeconds = status.st_mtim.tv_sec;
        old_.modifyNanoseconds = status.st_mtim.tv_nsec;
        break;
    }
    if (!path.empty() && path.back() == '/') return Fail(EISDIR);
    resolvedPath_ = std::move(path);
    return true;
}

bool ReplacementFile::CreateUnnamed(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) return Fail(errno);
    descriptor_ = descriptor;
    kind_ = Kind::Unnamed;
    return true;
}

bool ReplacementFile::CreateNamed(const std::string& folder) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate;
        if (!RandomName(folder, candidate)) return Fail(errno);
        const int descriptor =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            temporaryPath_ = std::move(candidate);
            kind_ = Kind::Named;
            return true;
        }
        if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
}

// The folder takes no new file: the old file itself, when we may write it.
bool ReplacementFile::OpenInPlace() {
    const int descriptor = open(resolvedPath_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return false;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    kind_ = Kind::InPlace;
    return true;
}

bool ReplacementFile::Create() {
    Discard();
    error_ = 0;
    IgnoreFileSizeSignal();
    if (!Resolve()) return false;
    const std::string folder = FolderOf(resolvedPath_);
    bool made = false;
    if (CanLinkUnnamedFiles()) {
        made = CreateUnnamed(folder);
        // Only a file system without unnamed files sends us to a named one.
        if (!made && error_ != EOPNOTSUPP && error_ != EISDIR && error_ != EINVAL) {
            if ((error_ == EACCES || error_ == EPERM) && replacing_ && OpenInPlace()) return true;
            return false;
        }
    }
    if (!made) made = CreateNamed(folder);
    if (!made && (error_ == EACCES || error_ == EPERM) && replacing_ && OpenInPlace()) return true;
    if (made) committed_ = false;
    return made;
}

bool ReplacementFile::Write(const void* data, std::size_t size) {
    if (descriptor_ < 0) return Fail(EBADF);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (kind_ == Kind::InPlace) {
        // Nothing of the old file is touched until all of the new one is here.
        try {
            pending_.insert(pending_.end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            return Fail(ENOMEM);
        }
        return true;
    }
    int error = 0;
    if (!WriteAll(descriptor_, bytes, size, 0, false, error)) return Fail(error);
    return true;
}

bool ReplacementFile::ApplyOldMetadata() {
    if (replacing_ && kind_ != Kind::InPlace) {
        // The owner first: a change of owner may clear the set-id bits the mode then gives back.
        if (fchown(descriptor_, old_.owner, old_.group) != 0) {
            // Not allowed to give the file away: keep at least the group, where we belong to it.
            [[maybe_unused]] const int group = fchown(descriptor_, static_cast<uid_t>(-1), old_.group);
        }
        if (fchmod(descriptor_, static_cast<mode_t>(old_.mode)) != 0) return Fail(errno);
    }
    if (replacing_ && keepTimes_) {
        timespec times[2];
        times[0].tv_sec = static_cast<time_t>(old_.accessSeconds);
        times[0].tv_nsec = static_cast<long>(old_.accessNanoseconds);
        times[1].tv_sec = static_cast<time_t>(old_.modifySeconds);
        times[1].tv_nsec = static_cast<long>(old_.modifyNanoseconds);
        if (futimens(descriptor_, times) != 0) return Fail(errno);
    }
    return true;
}

bool ReplacementFile::CommitUnnamed() {
    // Linked in under a fresh name, then renamed over the target in one step.
    const std::string folder = FolderOf(resolvedPath_);
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate;
        if (!RandomName(folder, candidate)) return Fail(errno);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryPath_ = std::move(candidate);
            kind_ = Kind::Named;
            return CommitNamed();
        }
        if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
}

bool ReplacementFile::CommitNamed() {
    // Found before the rename: nothing after it may fail, or a file put in place would be reported lost.
    const std::string folder = FolderOf(resolvedPath_);
    const int descriptor = std::exchange(descriptor_, -1);
    if (close(descriptor) != 0) return Fail(errno);
    if (rename(temporaryPath_.c_str(), resolvedPath_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    SyncFolder(folder);
    return true;
}

bool ReplacementFile::CommitInPlace() {
    int error = 0;
    if (!WriteAll(descriptor_, pending_.data(), pending_.size(), 0, true, error)) return Fail(error);
    if (ftruncate(descriptor_, static_cast<off_t>(pending_.size())) != 0) return Fail(errno);
    if (!ApplyOldMetadata()) return false;
    if (fsync(descriptor_) != 0) return Fail(errno);
    const int descriptor = std::exchange(descriptor_, -1);
    if (close(descriptor) != 0) return Fail(errno);
    committed_ = true;
    return true;
}

bool ReplacementFile::Commit() {
    if (descriptor_ < 0) return Fail(EBADF);
    if (kind_ == Kind::InPlace) return CommitInPlace();
    if (!ApplyOldMetadata()) return false;
    if (fsync(descriptor_) != 0) return Fail(errno);
    return kind_ == Kind::Unnamed ? CommitUnnamed() : CommitNamed();
}

void ReplacementFile::Discard() {
    if (descriptor_ >= 0) close(std::exchange(descriptor_, -1));
    if (!temporaryPath_.empty() && !committed_) unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    pending_.clear();
    pending_.shrink_to_fit();
    kind_ = Kind::None;
    committed_ = false;
}

std::string PlainFileCause(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "You are not allowed to write there.";
        case EROFS:
            return "The disk is read-only.";
        case ENOENT:
            return "The folder does not exist.";
        case ENOTDIR:
            return "A part of the path is not a folder.";
        case ENOSPC:
            return "The disk is full.";
        case EDQUOT:
            return "The disk quota is used up.";
        case EFBIG:
            return "The file would be larger than the system allows.";
        case ENAMETOOLONG:
            return "The name is too long.";
        case EISDIR:
            return "That is a folder.";
        case ELOOP:
            return "The name leads through too many links.";
        case ETXTBSY:
            return "The file is in use.";
        case EIO:
            return "The disk reported an error.";
        case ENOMEM:
            return "There is not enough memory.";
        case ReplacementFile::ENOTREGULAR:
            return "That is not a regular file.";
        default: {
            std::string words = std::strerror(error);
            return words + ".";
        }
    }
}

}  // namespace kernel
