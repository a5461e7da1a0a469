// The command line's grab as a script meets it, each case on an X server of
// its own: it makes no window (a client watching the root sees none made) and
// needs nothing of the toolkit's display platform or of a desktop theme, its
// stamp grows with the desktop's scale as the window's does, and a grab with
// no memory for its picture says so in one line. (A portal that refuses:
// tests/portal.)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside_programs.h"
#include "support/xvfb_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2etest::RunProgram;
using e2etest::Screenshot;

constexpr uint32_t kStampColour = 0xE0E0E0;

std::string Program() {
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    return std::string(build ? build : ".") + "/tarnvel";
}

struct Outcome {
    int status = -1;
    std::string standardError;
};

// Runs the program to its end with these variables added to ours, its
// standard error collected (standard output and input are /dev/null).
Outcome RunWithVariables(const std::vector<std::string>& arguments, const std::vector<std::string>& variables) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(variables.begin(), variables.end(),
                                          [&](const std::string& v) { return v.substr(0, v.find('=')) == name; });
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    Outcome outcome;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) outcome.standardError.append(buffer, size_t(got));
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeEnds[0]);
    return outcome;
}

// A client of the server that hears of every window made at the top of the tree.
class RootWatch {
public:
    explicit RootWatch(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        RoundTrip();
    }
    ~RootWatch() { xcb_disconnect(connection_); }
    RootWatch(const RootWatch&) = delete;
    RootWatch& operator=(const RootWatch&) = delete;

    bool Watching() const { return root_ != 0; }
    // The windows made since the watch began or the last call. The round
    // trip comes after every request the server took before it, a client's
    // that has ended included, so their events are in by then.
    int WindowsMade() {
        RoundTrip();
        int made = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == XCB_CREATE_NOTIFY) ++made;
            free(event);
        }
        return made;
    }

private:
    void RoundTrip() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// A window made by a client of its own, as any program's first window is.
void MakeAWindow(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

class CommandLineGrab : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tarnvel-command-line-grab.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch = name;
        fs::create_directory(scratch / "out");
        fs::create_directory(scratch / "runtime");
        fs::permissions(scratch / "runtime", fs::perms::owner_all);
    }
    void TearDown() override {
        server.reset();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // An X server of this test's own, black all over, that keeps its resources between clients.
    bool StartServer(const std::string& size) {
        server = std::make_unique<testsupport::XvfbServer>(
            std::vector<std::string>{"-screen", "0", size + "x24", "-br", "-nolisten", "tcp"});
        return server->Running();
    }
    // Ours, with the toolkit's start-up notes (no runtime folder) kept out.
    std::vector<std::string> Environment(std::vector<std::string> more = {}) const {
        more.push_back("DISPLAY=" + server->Name());
        more.push_back("XDG_RUNTIME_DIR=" + (scratch / "runtime").string());
        more.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());
        return more;
    }
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch / "out")) names.push_back(entry.path().filename().string());
        return names;
    }
    // The file as ImageMagick reads it.
    std::optional<Screenshot> Decoded(const fs::path& file) const {
        const std::string ppm = (scratch / "decoded.ppm").string();
        Screenshot image;
        if (RunProgram({"convert", file.string(), "-depth", "8", "ppm:" + ppm}).status != 0 ||
            !e2etest::ReadPpm(ppm, image)) {
            return std::nullopt;
        }
        return image;
    }

    fs::path scratch;
    std::unique_ptr<testsupport::XvfbServer> server;
};

struct PlatformCase {
    const char* name;
    std::vector<std::string> variables;
};

class WithoutAWindow : public CommandLineGrab, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(WithoutAWindow, TheGrabIsWrittenAndNoWindowIsMade) {
    ASSERT_TRUE(StartServer("320x240"));
    RootWatch watch(server->Name());
    ASSERT_TRUE(watch.Watching());
    // The watch sees a window that another client makes.
    MakeAWindow(server->Name());
    ASSERT_EQ(watch.WindowsMade(), 1) << "the watch missed a window";

    const fs::path file = scratch / "out" / "screen.png";
    const Outcome outcome =
        RunWithVariables({Program(), "--whole-screen", "--output", file.string()}, Environment(GetParam().variables));
    EXPECT_EQ(outcome.status, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(watch.WindowsMade(), 0) << "the grab made a window";

    const std::optional<Screenshot> image = Decoded(file);
    ASSERT_TRUE(image) << "no picture was written";
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 240);
    int64_t stamp = 0, other = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        for (int32_t x = 0; x < image->width; ++x) {
            const uint32_t colour = image->At(x, y);
            if (colour == kStampColour) ++stamp;
            else if (colour != 0) ++other;
        }
    }
    EXPECT_GT(stamp, 20) << "no watermark";
    EXPECT_EQ(other, 0) << "the black screen has other colours than the watermark's";
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, WithoutAWindow,
    ::testing::Values(PlatformCase{"AsItIs", {}},
                      // a toolkit platform that cannot start, or one that would open windows
                      PlatformCase{"UnusableToolkitPlatform", {"QT_QPA_PLATFORM=nonesuch"}},
                      PlatformCase{"WindowingToolkitPlatform", {"QT_QPA_PLATFORM=xcb"}},
                      // desktop themes the user may have chosen, which open the display themselves
                      PlatformCase{"GtkPlatformTheme", {"QT_QPA_PLATFORMTHEME=gtk3"}},
                      PlatformCase{"PortalPlatformTheme", {"QT_QPA_PLATFORMTHEME=xdgdesktopportal"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The light-grey stamp's ink on a black screen: how wide it runs.
int32_t StampWidth(const Screenshot& image) {
    int32_t first = image.width, last = -1;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (image.At(x, y) != kStampColour) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    return last < first ? 0 : last - first + 1;
}

struct ScaleCase {
    const char* name;
    const char* resources;  // the desktop's X resources
    std::vector<std::string> variables;
    double scale;           // against 96 DPI
};

class StampScale : public CommandLineGrab, public ::testing::WithParamInterface<ScaleCase> {
protected:
    int32_t StampWidthWith(const std::string& resources, const std::vector<std::string>& variables) {
        const fs::path file = scratch / "resources";
        std::ofstream(file) << resources;
        EXPECT_EQ(RunProgram({"xrdb", "-display", server->Name(), "-load", file.string()}).status, 0);
        const fs::path grab = scratch / "out" / "stamp.png";
        const Outcome outcome = RunWithVariables({Program(), "--whole-screen", "--output", grab.string()}, Environment(variables));
        EXPECT_EQ(outcome.status, 0) << outcome.standardError;
        const std::optional<Screenshot> image = Decoded(grab);
        return image ? StampWidth(*image) : 0;
    }
};

TEST_P(StampScale, TheStampGrowsWithTheDesktopsScale) {
    ASSERT_TRUE(StartServer("800x200"));
    const int32_t plain = StampWidthWith("", {});
    ASSERT_GT(plain, 40) << "no stamp at 96 DPI";
    const int32_t scaled = StampWidthWith(GetParam().resources, GetParam().variables);
    // Hinted glyphs do not scale exactly; a scale left out would give a ratio of 1.
    EXPECT_NEAR(double(scaled) / plain, GetParam().scale, 0.12 * GetParam().scale)
        << plain << " pixels wide at 96 DPI, " << scaled << " here";
}

INSTANTIATE_TEST_SUITE_P(
    Scales, StampScale,
    ::testing::Values(ScaleCase{"XftDpi192", "Xft.dpi: 192\n", {}, 2.0},
                      ScaleCase{"ScaleFactor2", "", {"QT_SCALE_FACTOR=2"}, 2.0},
                      ScaleCase{"XftDpi144TimesScaleFactor2", "Xft.dpi: 144\n", {"QT_SCALE_FACTOR=2"}, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineGrab, ALackOfMemoryIsSaidInOneLine) {
    // A picture of this screen takes a whole GiB: more than the process may have.
    ASSERT_TRUE(StartServer("16384x16384"));
    const fs::path file = scratch / "out" / "screen.png";
    const Outcome outcome = RunWithVariables({"prlimit", "--as=1073741824", Program(), "--whole-screen", "--output", file.string()},
                                Environment());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.standardError,
              "tarnvel: The screen could not be grabbed. There is not enough memory for a picture of 16384 x 16384 "
              "pixels.\n");
    EXPECT_TRUE(Written().empty()) << "a file was left";
}

}  // namespace
