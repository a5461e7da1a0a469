/*
 * Starts an Xvfb process and learns its display number through a pipe: the child gets the write
 * end as descriptor 3, and the constructor reads the digits up to the newline. The failing paths
 * set failure_ and leave name_ empty, so Running() is then false.
 */
#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>

#include "support/child_process.h"

extern char** environ;

namespace testsupport {

XvfbServer::XvfbServer(const std::vector<std::string>& arguments) {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
        failure_ = "Xvfb is not installed";
        return;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    std::vector<std::string> command{"Xvfb"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-displayfd", "3", "-noreset"});
    std::vector<char*> argv;
    // argv points into the strings of command, so command must not change between here and the
    // spawn.
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The server's own DISPLAY would name another server; it gets none.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 is not close-on-exec, so descriptor 3 survives the exec.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Must come before the reading: with this write end still open, a server that exits without a
    // number would give no end of file.
    close(pipeEnds[1]);
    if (result != 0) {
        pid_ = -1;
        failure_ = "Xvfb could not be started";
        close(pipeEnds[0]);
        return;
    }
    // The number comes once the server takes clients; the pipe closes without one if it failed.
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // The 20 seconds apply to each byte. "97" and a newline give the name ":97".
    while (poll(&wait, 1, 20000) > 0) {
        char c;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not report its display number";
        StopChild(pid_);
        // Keeps the destructor from stopping the same process again.
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
}

XvfbServer::~XvfbServer() { StopChild(pid_); }

}  // namespace testsupport
