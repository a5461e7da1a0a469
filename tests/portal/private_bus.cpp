/*
 * Builds a throwaway session bus for the whole test run. SetUp makes a fresh folder, writes a bus
 * configuration into it, starts dbus-daemon and waits on a pipe until the daemon prints its
 * address. It then puts that address and the portal folder into the environment, so a program
 * started earlier would not inherit them. The folder path sits in one static shared by every
 * caller of Folder(), and it is empty until SetUp has run. TearDown stops the daemon before it
 * deletes the folder that holds its socket.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace portaltest {
namespace {

fs::path& FolderStore() {
    static fs::path folder;
    return folder;
}

// The address the daemon prints once it listens; empty when it did not within the time.
std::string ReadAddress(int from, int timeoutMs) {
    std::string address;
    char buffer[512];
    for (;;) {
        pollfd readable{from, POLLIN, 0};
        if (poll(&readable, 1, timeoutMs) <= 0) return {};
        const ssize_t got = read(from, buffer, sizeof buffer);
        // Zero means that no write end is open any more, so a daemon that exits early ends the
        // wait at once.
        if (got <= 0) return {};
        address.append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = address.find('\n');
        if (end != std::string::npos) return address.substr(0, end);
    }
}

}  // namespace

const fs::path& PrivateBus::Folder() { return FolderStore(); }

void PrivateBus::SetUp() {
    // A writable array, since mkdtemp replaces the X's in place.
    char name[] = "/tmp/tarnvel-portal-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    FolderStore() = name;
    fs::create_directory(PortalFolder());
    fs::create_directory(Elsewhere());
    const fs::path config = Folder() / "bus.conf";
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (Folder() / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

    // The daemon prints its address on a pipe once it listens.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Just the read end closes on exec: the daemon must inherit the write end, whose number it is
    // given in --print-address.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    const std::vector<std::string> arguments{"dbus-daemon", "--nofork", "--config-file=" + config.string(),
                                             "--print-address=" + std::to_string(ends[1])};
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&daemon_, argv[0], nullptr, nullptr, argv.data(), environ);
    // Our copy must go before the read, or the pipe would stay open after the daemon died and the
    // wait would last the full ten seconds.
    close(ends[1]);
    const std::string address = spawned == 0 ? ReadAddress(ends[0], 10000) : std::string();
    close(ends[0]);
    ASSERT_EQ(spawned, 0) << "dbus-daemon could not be started";
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("TMPDIR", PortalFolder().c_str(), 1);
}

void PrivateBus::TearDown() {
    // Still -1 when nothing was started, and kill(-1) would signal every process we are allowed to
    // signal.
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        int status = 0;
        waitpid(daemon_, &status, 0);
    }
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
}

}  // namespace portaltest
