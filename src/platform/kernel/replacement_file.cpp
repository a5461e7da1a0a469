#include "kernel/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace kernel {
namespace {

constexpr int kNameAttempts = 16;
constexpr int kMostLinks = 40;  // as the kernel's own limit

// What our temporary files are called: ".tarnvel-", sixteen lower-case
// hexadecimal digits, ".tmp". A leftover of that name, of this user, whose
// last write is longer ago than this, belongs to no save still running.
constexpr char kTemporaryPrefix[] = ".tarnvel-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr int kTemporaryDigits = 16;
constexpr time_t kLeftoverSeconds = 60;

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh temporary name, sixteen random hexadecimal digits from the kernel's generator.
bool RandomName(std::string& out) {
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) return false;
    static const char kDigits[] = "0123456789abcdef";
    out = kTemporaryPrefix;
    for (int i = 0; i < kTemporaryDigits; ++i, value >>= 4) out.push_back(kDigits[value & 0xF]);
    out += kTemporarySuffix;
    return true;
}

bool IsTemporaryName(const char* name) {
    const std::size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
    if (std::strlen(name) != prefix + kTemporaryDigits + suffix) return false;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0) return false;
    if (std::strcmp(name + prefix + kTemporaryDigits, kTemporarySuffix) != 0) return false;
    for (int i = 0; i < kTemporaryDigits; ++i) {
        const char digit = name[prefix + static_cast<std::size_t>(i)];
        if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'))) return false;
    }
    return true;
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

// The signals that come from outside and end a process unless it handles
// them: a logout's SIGTERM or SIGHUP, a Ctrl+C, a timer, a user's kill.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                  SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR};
constexpr std::size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t holdingThread = 0;

// Another thread may run this only after the holding thread has checked for a
// noted signal; sent on to the holding thread, the signal then acts as soon as
// that thread lets signals through again, so none is lost however late.
void RememberSignal(int signal) {
    caughtSignal = signal;
    if (const pid_t holder = holdingThread) syscall(SYS_tgkill, getpid(), holder, signal);
}

// While alive, every signal that can wait (all but SIGKILL and SIGSTOP) waits:
// this thread holds them all, and an ending signal that goes to another
// thread of the process is only noted. When it ends, a signal held for this
// thread acts, and a noted one is raised again, so the process still ends the
// way it would have, only after the rename instead of between the link and
// the rename. Handlers the program set stay as they are.
class HeldSignals {
public:
    HeldSignals() : lock_(mutex_) {
        sigset_t all;
        sigfillset(&all);
        held_ = pthread_sigmask(SIG_BLOCK, &all, &previousMask_) == 0;
        caughtSignal = 0;
        holdingThread = static_cast<sig_atomic_t>(gettid());
        struct sigaction note {};
        note.sa_handler = RememberSignal;
        sigfillset(&note.sa_mask);
        note.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
            struct sigaction now {};
            noted_[i] = sigaction(kEndingSignals[i], nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
                        now.sa_handler == SIG_DFL && sigaction(kEndingSignals[i], &note, &previous_[i]) == 0;
        }
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals() {
        for (std::size_t i = 0; i < kEndingSignalCount; ++i)
            if (noted_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
        if (held_) pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        if (const int caught = caughtSignal) raise(caught);
    }

private:
    static inline std::mutex mutex_;  // one rename at a time sets the process's handlers
    std::lock_guard<std::mutex> lock_;
    sigset_t previousMask_{};
    bool held_ = false;
    struct sigaction previous_[kEndingSignalCount] {};
    bool noted_[kEndingSignalCount]{};
};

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
        break;
    }
    if (!path.empty() && path.back() == '/') return Fail(EISDIR);
    resolvedPath_ = std::move(path);
    return true;
}

// The folder the resolved file is in, every link on the way followed, held
// open: what it allows decides, and all names below are looked up in it.
bool ReplacementFile::OpenFolder() {
    const int folder = open(FolderOf(resolvedPath_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Fail(errno);
    folder_ = folder;
    name_ = NameOf(resolvedPath_);
    return true;
}

// What a save killed between its link and its rename (or a named file's
// save killed while writing) left in this folder.
void ReplacementFile::RemoveLeftovers() const {
    const int listing = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* folder = fdopendir(listing);
    if (!folder) {
        close(listing);
        return;
    }
    const uid_t self = geteuid();
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(folder)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat status {};
        if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode) || status.st_uid != self) continue;
        if (now - status.st_mtim.tv_sec <= kLeftoverSeconds) continue;
        unlinkat(dirfd(folder), entry->d_name, 0);  // a folder that takes no change keeps it
    }
    closedir(folder);
}

bool ReplacementFile::CreateUnnamed() {
    const int descriptor = openat(folder_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) return Fail(errno);
    descriptor_ = descriptor;
    kind_ = Kind::Unnamed;
    return true;
}

bool ReplacementFile::CreateNamed() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate;
        if (!RandomName(candidate)) return Fail(errno);
        const int descriptor =
            openat(folder_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            temporaryName_ = std::move(candidate);
            kind_ = Kind::Named;
            return true;
        }
        if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
}

// The folder takes no new file: the old file itself, when we may write it.
bool ReplacementFile::OpenInPlace() {
    const int descriptor = openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    if (!Resolve() || !OpenFolder()) return false;
    RemoveLeftovers();
    bool made = false;
    if (CanLinkUnnamedFiles()) {
        made = CreateUnnamed();
        // Only a file system without unnamed files sends us to a named one.
        if (!made && error_ != EOPNOTSUPP && error_ != EISDIR && error_ != EINVAL) {
            if ((error_ == EACCES || error_ == EPERM) && replacing_ && OpenInPlace()) return true;
            return false;
        }
    }
    if (!made) made = CreateNamed();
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

// The new file's times stay those of its writing: a replaced picture must look
// changed to rsync's quick check and to every "changed since" backup.
bool ReplacementFile::ApplyOldMetadata() {
    if (!replacing_) return true;
    // The owner first: a change of owner may clear the set-id bits the mode then gives back.
    if (fchown(descriptor_, old_.owner, old_.group) != 0) {
        // Not allowed to give the file away: keep at least the group, where we belong to it.
        [[maybe_unused]] const int group = fchown(descriptor_, static_cast<uid_t>(-1), old_.group);
    }
    if (fchmod(descriptor_, static_cast<mode_t>(old_.mode)) != 0) return Fail(errno);
    return true;
}

void ReplacementFile::SyncFolder() const {
    // Makes the rename itself durable; some file systems refuse, which changes nothing.
    const int descriptor = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

bool ReplacementFile::CommitUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    {
        const HeldSignals held;
        // Nothing there: the new file takes the name in one link, and no other name ever.
        if (!replacing_) {
            if (linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                committed_ = true;
            } else if (errno != EEXIST) {
                return Fail(errno);
            }
        }
        // A file to replace (or one made there since): a fresh name, then the rename over it at once.
        for (int attempt = 0; !committed_ && attempt < kNameAttempts; ++attempt) {
            std::string candidate;
            if (!RandomName(candidate)) return Fail(errno);
            if (linkat(AT_FDCWD, self.c_str(), folder_, candidate.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno != EEXIST) return Fail(errno);
                continue;
            }
            if (renameat(folder_, candidate.c_str(), folder_, name_.c_str()) != 0) {
                const int error = errno;
                unlinkat(folder_, candidate.c_str(), 0);
                return Fail(error);
            }
            committed_ = true;
        }
        if (!committed_) return Fail(EEXIST);
    }
    // Flushed already: what closing could still report changes nothing now.
    close(std::exchange(descriptor_, -1));
    SyncFolder();
    return true;
}

bool ReplacementFile::CommitNamed() {
    const int descriptor = std::exchange(descriptor_, -1);
    if (close(descriptor) != 0) return Fail(errno);
    if (renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    SyncFolder();
    return true;
}

// Makes sure the whole new content will fit before the first old byte is
// written over: within the file-size limit (which a reservation does not
// count against) and with the file system's room reserved for all of it.
bool ReplacementFile::ReserveInPlace(std::size_t size) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return Fail(EFBIG);
    if (size == 0) return true;
    const auto length = static_cast<off_t>(size);
    int reserved = 0;
    do {
        // The old size stays: a failure leaves the file as it was, byte for byte.
        reserved = fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, 0, length);
    } while (reserved != 0 && errno == EINTR);
    if (reserved == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return Fail(errno);

    // A file system that reserves nothing: the file grows by the new content's
    // tail first, past the old bytes, and is cut back to its old size when that fails.
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return Fail(errno);
    if (status.st_size >= length) return true;
    const auto oldSize = static_cast<std::size_t>(status.st_size);
    int error = 0;
    if (!WriteAll(descriptor_, pending_.data() + oldSize, size - oldSize, status.st_size, true, error)) {
        [[maybe_unused]] const int cut = ftruncate(descriptor_, status.st_size);
        return Fail(error);
    }
    return true;
}

bool ReplacementFile::CommitInPlace() {
    if (!ReserveInPlace(pending_.size())) return false;
    int error = 0;
    if (!WriteAll(descriptor_, pending_.data(), pending_.size(), 0, true, error)) return Fail(error);
    if (ftruncate(descriptor_, static_cast<off_t>(pending_.size())) != 0) return Fail(errno);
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
    // Written just now, whatever the flush took: no other save takes it for a leftover.
    futimens(descriptor_, nullptr);
    return kind_ == Kind::Unnamed ? CommitUnnamed() : CommitNamed();
}

void ReplacementFile::Discard() {
    if (descriptor_ >= 0) close(std::exchange(descriptor_, -1));
    if (!temporaryName_.empty() && !committed_ && folder_ >= 0) unlinkat(folder_, temporaryName_.c_str(), 0);
    if (folder_ >= 0) close(std::exchange(folder_, -1));
    temporaryName_.clear();
    name_.clear();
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
