#pragma once
// A session bus of the test program's own, with nothing on it that starts on
// demand, and a folder of its own that stands for the temporary folder a
// portal writes its pictures to. The bus's address (DBUS_SESSION_BUS_ADDRESS)
// and that folder (TMPDIR) go to the environment of this process and of the
// programs it starts.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>

namespace portaltest {

namespace fs = std::filesystem;

class PrivateBus : public ::testing::Environment {
public:
    // The test's own folder; removed at the end.
    static const fs::path& Folder();
    // Where the stand-in portal writes, as a real one writes to /tmp.
    static fs::path PortalFolder() { return Folder() / "portal"; }
    // Somewhere else: not a folder portals write to.
    static fs::path Elsewhere() { return Folder() / "elsewhere"; }

    void SetUp() override;
    void TearDown() override;

private:
    pid_t daemon_ = -1;
};

}  // namespace portaltest
