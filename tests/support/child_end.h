#pragma once
// Waiting for a child of this process to end: the kernel tells of the end
// itself (the child's pidfd becomes readable), so no test polls for it.

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

// Reaps the child once it has ended, waiting up to timeoutMs: its pid then,
// with status telling how it ended; 0 while it still runs; -1 when it is not
// a child of ours (or is reaped already).
inline pid_t WaitForChildEnd(pid_t pid, int timeoutMs, int& status) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return waitpid(pid, &status, WNOHANG);
    pollfd ended{pidfd, POLLIN, 0};
    int polled = 0;
    do {
        polled = poll(&ended, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (polled < 0 && errno == EINTR);
    close(pidfd);
    return polled > 0 ? waitpid(pid, &status, 0) : 0;
}

}  // namespace testsupport
