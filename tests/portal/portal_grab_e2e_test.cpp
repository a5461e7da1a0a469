// The command line's whole-screen grab where the screen comes from the
// desktop portal (TARNVEL_DISPLAY=portal: the test display's X server for the
// windows, the stand-in portal on a private bus for the picture). A picture
// of the screen's size is the grab; one of any other size is refused with
// both sizes named, and no file is written, black, padded or cut. The
// portal's file is gone either way. A portal that refuses is told in one line.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fake_portal_process.h"
#include "outside_programs.h"
#include "private_bus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using portaltest::FakePortalProcess;
using portaltest::PrivateBus;

const ::testing::Environment* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

// The watermark's line of text; every other row is the picture's.
constexpr int kStampRows = 40;

struct ScreenSize {
    int width = 0, height = 0;
};

ScreenSize DisplaySize() {
    const e2etest::ProgramResult info = e2etest::RunProgram({"xdpyinfo"});
    const std::size_t at = info.output.find("dimensions:");
    ScreenSize size;
    if (info.status != 0 || at == std::string::npos ||
        std::sscanf(info.output.c_str() + at, "dimensions: %dx%d", &size.width, &size.height) != 2) {
        return {};
    }
    return size;
}

// Runs the program to its end (stopped after timeoutMs); its exit status, or
// -1; its standard error in errors.
int RunTarnvel(const std::vector<std::string>& arguments, const fs::path& errors, int timeoutMs = 60000) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    // Its end is an event on a descriptor of the process.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd watch{ended, POLLIN, 0};
    if (ended >= 0 && poll(&watch, 1, timeoutMs) == 0) kill(pid, SIGKILL);
    if (ended >= 0) close(ended);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PictureSize {
    const char* name;
    // The picture's size: the screen's, changed by these, or this size when set.
    int addWidth, addHeight;
    int width, height;
};

void PrintTo(const PictureSize& size, std::ostream* out) { *out << size.name; }

class PortalWholeScreen : public ::testing::TestWithParam<PictureSize> {};

TEST_P(PortalWholeScreen, IsThePictureOfTheScreensSizeOrRefusedNamingBothSizes) {
    const PictureSize& size = GetParam();
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const ScreenSize screen = DisplaySize();
    ASSERT_GT(screen.width, 0) << "no display to read the size of";
    const int width = size.width ? size.width : screen.width + size.addWidth;
    const int height = size.height ? size.height : screen.height + size.addHeight;
    const std::string dimensions = std::to_string(width) + "x" + std::to_string(height);

    // No two rows alike, and none a solid fill could pass for.
    const fs::path picture = PrivateBus::Folder() / (std::string(size.name) + ".png");
    ASSERT_EQ(e2etest::RunProgram({"convert", "-size", dimensions, "gradient:#103080-#f0c020", "(", "-size",
                                   dimensions, "xc:", "-fx", "mod(i*7+j*13,64)/255", ")", "-compose", "difference",
                                   "-composite", "-depth", "8", "PNG24:" + picture.string()})
                  .status,
              0);
    const fs::path closed = PrivateBus::Folder() / "closed";
    FakePortalProcess portal("reply,answer", picture, picture, 0, closed);
    ASSERT_TRUE(portal.Up()) << "the fake portal did not come up";

    const fs::path output = PrivateBus::Elsewhere() / (std::string(size.name) + "-grab.png");
    const fs::path errors = PrivateBus::Folder() / (std::string(size.name) + ".stderr");
    setenv("TARNVEL_DISPLAY", "portal", 1);
    const int status =
        RunTarnvel({std::string(build) + "/tarnvel", "--whole-screen", "--output", output.string()}, errors);
    unsetenv("TARNVEL_DISPLAY");
    const std::string said = e2etest::FileBytes(errors.string());

    const bool fits = width == screen.width && height == screen.height;
    if (fits) {
        ASSERT_EQ(status, 0) << said;
        const fs::path decoded = PrivateBus::Folder() / "grab.ppm";
        ASSERT_EQ(e2etest::RunProgram({"convert", output.string(), "-depth", "8", "ppm:" + decoded.string()}).status,
                  0);
        e2etest::Screenshot grab, expected;
        ASSERT_TRUE(e2etest::ReadPpm(decoded.string(), grab));
        ASSERT_EQ(e2etest::RunProgram({"convert", picture.string(), "-depth", "8", "ppm:" + decoded.string()}).status,
                  0);
        ASSERT_TRUE(e2etest::ReadPpm(decoded.string(), expected));
        ASSERT_EQ(grab.width, width);
        ASSERT_EQ(grab.height, height);
        int differing = 0;
        const std::size_t rowBytes = std::size_t(width) * 3;
        for (int y = 0; y < height; ++y) {
            differing += !std::equal(grab.rgb.begin() + std::ptrdiff_t(rowBytes * y),
                                     grab.rgb.begin() + std::ptrdiff_t(rowBytes * (y + 1)),
                                     expected.rgb.begin() + std::ptrdiff_t(rowBytes * y));
        }
        EXPECT_LE(differing, kStampRows) << "the grab is not the portal's picture";
        EXPECT_GT(differing, 0) << "the grab carries no watermark";
    } else {
        EXPECT_EQ(status, 1) << said;
        EXPECT_NE(said.find("The desktop portal's picture is " + dimensions + " pixels, but the screen is " +
                            std::to_string(screen.width) + "x" + std::to_string(screen.height) + " pixels."),
                  std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(output)) << "a grab was written from a picture of another size";
    }
    // The portal's files, not what the toolkit may keep in the temporary folder.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(PrivateBus::PortalFolder())) {
        if (entry.path().filename().string().starts_with("screenshot-")) left.push_back(entry.path());
    }
    EXPECT_TRUE(left.empty()) << left.front() << ", the portal's file, was left";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PortalWholeScreen,
                         ::testing::Values(PictureSize{"TheScreensSize", 0, 0, 0, 0},
                                           PictureSize{"TenByTen", 0, 0, 10, 10},
                                           PictureSize{"WiderThanTheScreen", 16, 0, 0, 0},
                                           PictureSize{"OneRowShort", 0, -1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A portal that refuses: one line on standard error, what failed and the
// portal's reason, and no file.
TEST(PortalRefusal, IsSaidInOneLineWithThePortalsReason) {
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const fs::path unused = PrivateBus::Folder() / "unused.png";
    FakePortalProcess portal("reply,refuse", unused, unused, 0, PrivateBus::Folder() / "refused-closed");
    ASSERT_TRUE(portal.Up()) << "the fake portal did not come up";
    // A runtime folder of its own: the toolkit's note about a missing one is not ours.
    const fs::path runtimeFolder = PrivateBus::Folder() / "runtime";
    fs::create_directory(runtimeFolder);
    fs::permissions(runtimeFolder, fs::perms::owner_all);
    const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = runtimeBefore ? runtimeBefore : "";

    const fs::path output = PrivateBus::Elsewhere() / "refused.png";
    const fs::path errors = PrivateBus::Folder() / "refused.stderr";
    setenv("TARNVEL_DISPLAY", "portal", 1);
    setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    const int status =
        RunTarnvel({std::string(build) + "/tarnvel", "--whole-screen", "--output", output.string()}, errors);
    unsetenv("TARNVEL_DISPLAY");
    if (runtimeBefore) {
        setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }

    EXPECT_EQ(status, 1);
    EXPECT_EQ(e2etest::FileBytes(errors.string()),
              "tarnvel: This desktop does not let Tarnvel read the screen. The request for a picture of the screen "
              "was refused or cancelled.\n");
    EXPECT_FALSE(fs::exists(output)) << "a file was written";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
