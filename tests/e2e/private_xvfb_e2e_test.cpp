// Private servers started at the same moment, as parallel test runs start
// them: each must end up on a display its own server holds.

#include "support/xvfb_server.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "outside_programs.h"

namespace e2etest {
namespace {

TEST(XvfbServer, ServersStartedTogetherEachGetADisplayOfTheirOwn) {
    constexpr int kServers = 4;
    std::vector<std::unique_ptr<testsupport::XvfbServer>> started(kServers);
    std::vector<std::thread> starters;
    for (int i = 0; i < kServers; ++i) {
        starters.emplace_back([&, i] {
            started[i] = std::make_unique<testsupport::XvfbServer>(
                std::vector<std::string>{"-screen", "0", "320x240x24", "-nolisten", "tcp"});
        });
    }
    for (std::thread& starter : starters) starter.join();

    std::set<std::string> displays;
    for (int i = 0; i < kServers; ++i) {
        ASSERT_TRUE(started[i]->Running()) << "server " << i << " found no display: " << started[i]->Failure();
        displays.insert(started[i]->Name());
        // A server that lost its number to another one has exited.
        int status = 0;
        EXPECT_EQ(waitpid(started[i]->Pid(), &status, WNOHANG), 0)
            << "the server given " << started[i]->Name() << " is not running";
        EXPECT_EQ(RunProgram({"xdpyinfo", "-display", started[i]->Name()}, 5000).status, 0)
            << started[i]->Name() << " does not answer";
    }
    EXPECT_EQ(displays.size(), std::size_t(kServers)) << "two servers were given the same display";
}

}  // namespace
}  // namespace e2etest
