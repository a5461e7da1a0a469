#pragma once
// What the stress tests of file writing do to a process: runs it as another
// user, under a file-size limit, on a small file system of its own, and stops
// it between two system calls to end it there. Each piece runs in a child
// process, so the test process keeps its own user, limits and mounts.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace tarnvel::testing {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs a step in a child process. The step returns what went wrong, or
// nothing; so does this, adding how the child ended when it did not end
// by itself.
inline std::string InChildProcess(const std::function<std::string()>& step) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return "no pipe to the child";
    const pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        close(report[0]);
        std::string said;
        try {
            said = step();
        } catch (const std::exception& error) {
            said = std::string("the step threw: ") + error.what();
        }
        for (std::size_t done = 0; done < said.size();) {
            const ssize_t wrote = write(report[1], said.data() + done, said.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(report[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return said + " (the child was lost)";
    if (WIFSIGNALED(status)) return said + " (the child was ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return said;
}

// The calling process becomes nobody, with no supplementary groups.
inline bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setgid(kNoGroup) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

// Gives the calling process a mount namespace of its own and mounts a tmpfs
// of the given size ("16k") at the folder; gone with the process.
inline bool MountPrivateTmpfs(const std::string& at, const std::string& size) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + size + ",mode=0755";
    return mount("tarnvel-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

// Whether this run may mount a tmpfs of its own (root, and namespaces allowed).
inline bool MayMountPrivately(const std::string& scratch) {
    if (geteuid() != 0) return false;
    return InChildProcess([&]() -> std::string { return MountPrivateTmpfs(scratch, "8k") ? "" : "no"; }).empty();
}

// Writes a file into the folder until the file system has no byte left.
inline void FillUp(const std::string& folder) {
    const int file = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return;
    const std::vector<char> block(4096, 'f');
    while (write(file, block.data(), block.size()) > 0) {
    }
    while (write(file, block.data(), 1) > 0) {
    }
    close(file);
}

// Runs a step in a traced child and sends it the signal the moment one
// linkat call returns success, before the child runs a further instruction
// of its own. Returns what went wrong (the step's own failures come back as
// the child's exit status), or nothing.
inline std::string SignalRightAfterLinking(const std::function<bool()>& step, int signal, int& endedBySignal) {
    endedBySignal = 0;
    const pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(100);
        raise(SIGSTOP);
        _exit(step() ? 0 : 101);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return "the child did not stop to be traced";
    ptrace(PTRACE_SETOPTIONS, child, nullptr,
           reinterpret_cast<void*>(intptr_t{PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL}));
    bool sent = false;
    uint64_t calling = 0;
    int deliver = 0;
    for (;;) {
        // A child already ended by the signal cannot be resumed; waiting tells how it ended.
        if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver))) != 0 &&
            errno != ESRCH)
            return "the child could not be traced on";
        deliver = 0;
        if (waitpid(child, &status, 0) != child) return "the child was lost";
        if (WIFEXITED(status)) {
            if (WEXITSTATUS(status) == 100) return "the child could not be traced";
            if (WEXITSTATUS(status) == 101) return "the step failed in the child";
            return sent ? "" : "the child made no link";
        }
        if (WIFSIGNALED(status)) {
            endedBySignal = WTERMSIG(status);
            return sent ? "" : "the child was ended before it made a link";
        }
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status);  // the child's own signal goes on to it
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0) {
            if (errno == ESRCH) continue;  // ending already, by a signal another thread took
            return std::string("no system call information: ") + std::strerror(errno);
        }
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            calling = info.entry.nr;
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && !sent && calling == SYS_linkat && info.exit.rval == 0) {
            kill(child, signal);
            sent = true;
        }
    }
}

}  // namespace tarnvel::testing
