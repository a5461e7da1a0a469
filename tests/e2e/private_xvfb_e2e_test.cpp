// Private servers started at the same moment on the same display numbers, as
// parallel test runs do: each must end up on a display its own server holds.

#include "private_xvfb.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "outside_programs.h"

namespace e2etest {
namespace {

TEST(PrivateXvfb, ServersStartedTogetherEachGetADisplayOfTheirOwn) {
    constexpr int kServers = 4;
    // A range of this run's own, so that other runs seldom share it.
    const int first = 700 + static_cast<int>(getpid() % 50) * 4;
    std::vector<std::optional<PrivateXvfb>> started(kServers);
    std::vector<std::thread> starters;
    for (int i = 0; i < kServers; ++i) {
        starters.emplace_back([&, i] {
            started[i] = StartPrivateXvfb(first, first + 3 * kServers,
                                          {"-screen", "0", "320x240x24", "-nolisten", "tcp"});
        });
    }
    for (std::thread& starter : starters) starter.join();

    std::set<std::string> displays;
    for (int i = 0; i < kServers; ++i) {
        ASSERT_TRUE(started[i]) << "server " << i << " found no display";
        displays.insert(started[i]->display);
        // A server that lost its number to another one has exited.
        int status = 0;
        EXPECT_EQ(waitpid(started[i]->server->Pid(), &status, WNOHANG), 0)
            << "the server given " << started[i]->display << " is not running";
        EXPECT_EQ(RunProgram({"xdpyinfo", "-display", started[i]->display}, 5000).status, 0)
            << started[i]->display << " does not answer";
    }
    EXPECT_EQ(displays.size(), std::size_t(kServers)) << "two servers were given the same display";
}

}  // namespace
}  // namespace e2etest
