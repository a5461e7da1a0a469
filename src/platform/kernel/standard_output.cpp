/*
 * Passes a file's content on to standard output by way of a private temporary folder. PassingFile
 * makes the folder and settles the path in it, the file is written at that path by other code, and
 * CopyToStandardOutput then streams it out in chunks. The destructor removes both, so the copy has
 * to happen while the object lives.
 */
#include "kernel/standard_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "kernel/replacement_file.h"

namespace kernel {
namespace {

// A closed pipe is a failed write here, not the end of the process.
class IgnoredBrokenPipe {
public:
    IgnoredBrokenPipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    // The handling of SIGPIPE belongs to the whole process, so the earlier one is put back as soon
    // as the copy ends.
    ~IgnoredBrokenPipe() { sigaction(SIGPIPE, &previous_, nullptr); }
    IgnoredBrokenPipe(const IgnoredBrokenPipe&) = delete;
    IgnoredBrokenPipe& operator=(const IgnoredBrokenPipe&) = delete;

private:
    struct sigaction previous_ {};
};

class OpenedFile {
public:
    explicit OpenedFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenedFile() {
        if (fd_ >= 0) close(fd_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// A pipe may take only part of a chunk, so this goes on from the first unwritten byte; an
// interrupted call is simply repeated.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool StandardOutputIsOpen() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

PassingFile::PassingFile(const std::string& name) {
    const char* temporary = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, hence the writable
    // copy with its closing zero.
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tarnvel-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // On failure folder_ and path_ stay empty: the destructor then removes nothing, and a copy
    // fails when it opens the empty path.
    if (mkdtemp(buffer.data()) == nullptr) return;
    folder_ = buffer.data();
    path_ = folder_ + "/" + name;
}

PassingFile::~PassingFile() {
    if (folder_.empty()) return;
    // The file goes first, since rmdir takes only an empty folder.
    unlink(path_.c_str());
    rmdir(folder_.c_str());
}

// On false, cause holds the reason, and earlier chunks may already have gone out.
bool PassingFile::CopyToStandardOutput(std::string& cause) const {
    const OpenedFile file(path_);
    if (file.Fd() < 0) {
        cause = PlainFileCause(errno);
        return false;
    }
    const IgnoredBrokenPipe ignoring;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t got = read(file.Fd(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            cause = PlainFileCause(errno);
            return false;
        }
        if (got == 0) return true;
        if (!WriteAll(STDOUT_FILENO, chunk.data(), static_cast<std::size_t>(got))) {
            cause = errno == EPIPE ? std::string("nothing reads the standard output any more") : PlainFileCause(errno);
            return false;
        }
    }
}

}  // namespace kernel
