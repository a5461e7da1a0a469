// The program on a Wayland desktop (headless sway, the desktop portal), as a
// user meets it: grabs show what is really on the screen (the wallpaper,
// which XWayland's root window does not hold), exactly as grim sees it; a
// desktop without the portal's Screenshot gets the message and no picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sway_session.h"

namespace waylandtest {
namespace {

namespace fs = std::filesystem;

constexpr char kRefused[] = "This desktop does not let Tarnvel read the screen.";
// The stamp's rows (its smoothed glyphs are not one colour) may differ.
constexpr int32_t kStampRows = 24;

bool RowMatches(const Screenshot& shown, int32_t x, int32_t y, const Screenshot& expected, int32_t left, int32_t top,
                int32_t width) {
    for (int32_t column = 0; column < width; ++column) {
        if (shown.At(x + column, y) != expected.At(left + column, top)) return false;
    }
    return true;
}

// Where inside area the block of expected at (left, top) is shown, every row
// exact but for at most kStampRows (the watermark's band).
std::optional<std::pair<int32_t, int32_t>> FindBlock(const Screenshot& shown, const Geometry& area,
                                                     const Screenshot& expected, int32_t left, int32_t top,
                                                     int32_t width, int32_t height) {
    for (int32_t y = std::max(0, area.y); y + height <= std::min(shown.height, area.y + area.height); ++y) {
        for (int32_t x = std::max(0, area.x); x + width <= std::min(shown.width, area.x + area.width); ++x) {
            int32_t differing = 0;
            for (int32_t row = 0; row < height && differing <= kStampRows; ++row) {
                if (!RowMatches(shown, x, y + row, expected, left, top + row, width)) ++differing;
                if (row == 2 * kStampRows && differing > kStampRows) break;
            }
            if (differing <= kStampRows) return std::make_pair(x, y);
        }
    }
    return std::nullopt;
}

class WaylandGrab : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Ready()) << session.Problem();
        scratch = session.MakeScratchFolder();
        ASSERT_FALSE(scratch.empty()) << "no scratch folder for the session's user";
        // The build folder may lie where the session's user cannot reach it.
        const char* build = std::getenv("TARNVEL_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        program = scratch + "/tarnvel";
        std::error_code error;
        fs::copy_file(fs::path(build) / "tarnvel", program, error);
        ASSERT_FALSE(error) << error.message();
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        tarnvel.reset();
        helpers.clear();
        session.RemoveScratchFolder(scratch);
    }

    // The program started in the session; its main window placed at the
    // screen's bottom right, so the grab's top left shows the wallpaper.
    std::string StartProgram(const std::vector<std::string>& extraVariables = {}) {
        tarnvel = std::make_unique<UserProgram>(session, std::vector<std::string>{program}, ErrorFile(),
                                                extraVariables);
        std::string window;
        const bool shown = WaitFor([&] {
            const auto windows = session.VisibleWindows("^Tarnvel$");
            if (!windows.empty()) window = windows.front();
            return !window.empty();
        });
        if (!shown) return {};
        const auto geometry = session.WindowGeometry(window);
        if (!geometry || !session.MoveWindow(window, 1024 - geometry->width, 768 - geometry->height)) return {};
        Pause(300);  // its first paint at the new place
        return window;
    }

    std::string ErrorFile() const { return scratch + "/tarnvel.stderr"; }

    SwaySession session;
    std::string scratch, program;
    std::unique_ptr<UserProgram> tarnvel;
    std::vector<std::unique_ptr<UserProgram>> helpers;
};

TEST_F(WaylandGrab, WholeScreenShowsWhatGrimSees) {
    const std::string window = StartProgram();
    ASSERT_FALSE(window.empty()) << "the main window did not show: " << ReadFile(ErrorFile());
    const Geometry main = *session.WindowGeometry(window);
    Screenshot before, after;
    ASSERT_TRUE(session.Grim(scratch, before));
    ASSERT_EQ(before.width, 1024);
    ASSERT_EQ(before.height, 768);

    // The whole-screen button on the toolbar.
    session.Click(main.x + 130, main.y + 33);
    session.MoveMouse(main.x + main.width - 5, main.y + main.height - 5);
    // The view shows the grab from its top left: there the wallpaper, not our window.
    std::optional<std::pair<int32_t, int32_t>> shown;
    WaitFor([&] {
        if (!session.Grim(scratch, after)) return false;
        shown = FindBlock(after, main, before, 0, 0, 400, 250);
        return shown.has_value();
    });
    if (!shown) {
        fs::copy_file(scratch + "/grim.ppm", fs::temp_directory_path() / "wayland-whole-screen.ppm",
                      fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(shown) << "the view does not show the screen as grim saw it (kept in "
                       << fs::temp_directory_path() / "wayland-whole-screen.ppm" << ")";
    EXPECT_LT(shown->first - main.x, 40);
    EXPECT_LT(shown->second - main.y, 90);
    EXPECT_EQ(ReadFile(ErrorFile()).find(kRefused), std::string::npos);
}

TEST_F(WaylandGrab, AreaGrabOverTheWallpaperShowsGrimsPixelsThere) {
    const std::string window = StartProgram();
    ASSERT_FALSE(window.empty()) << "the main window did not show: " << ReadFile(ErrorFile());
    const Geometry main = *session.WindowGeometry(window);
    Screenshot before, after;
    ASSERT_TRUE(session.Grim(scratch, before));

    // The area button opens the frame; sway puts it where it likes, so it is
    // moved over the wallpaper at the top left.
    session.Click(main.x + 105, main.y + 34);
    std::string frame;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : session.ProgramWindows()) {
            const auto geometry = session.WindowGeometry(id);
            if (id != window && geometry && geometry->width > 20 && geometry->width < 400) frame = id;
        }
        return !frame.empty();
    })) << "the grab frame did not open";
    ASSERT_TRUE(session.MoveWindow(frame, 60, 80));
    Pause(300);
    const Geometry placed = *session.WindowGeometry(frame);

    // "Grab"; the marked rectangle is markedRectangle, inside the frame's strip and border.
    session.Click(placed.x + 25, placed.y + 9);
    session.MoveMouse(main.x + main.width - 5, main.y + main.height - 5);
    // markedRectangle lies 8 and 24 pixels inside the client area (120 and 360 twips).
    const int32_t left = placed.x + 8, top = placed.y + 24;
    // The frame comes back after the grab, and sway puts it back where it
    // likes, over the view: moved away again to see the view.
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : session.ProgramWindows()) {
            if (id == frame) return true;
        }
        return false;
    })) << "the frame did not come back after the grab";
    ASSERT_TRUE(session.MoveWindow(frame, 60, 80));
    std::optional<std::pair<int32_t, int32_t>> shown;
    WaitFor([&] {
        if (!session.Grim(scratch, after)) return false;
        shown = FindBlock(after, main, before, left, top, 160, 134);
        return shown.has_value();
    });
    if (!shown) {
        fs::copy_file(scratch + "/grim.ppm", fs::temp_directory_path() / "wayland-area.ppm",
                      fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(shown) << "the view does not hold exactly the wallpaper under the marked area (" << left << ", "
                       << top << "); the screen is kept in " << fs::temp_directory_path() / "wayland-area.ppm";
}

// A grab from the command line, no window shown, reads the screen through the
// portal on the session's bus as the window does: the file is the screen grim
// sees but for the watermark's rows.
TEST_F(WaylandGrab, CommandLineGrabWritesTheScreenGrimSees) {
    Screenshot screen, written;
    ASSERT_TRUE(session.Grim(scratch, screen));
    const std::string file = scratch + "/command-line.png";
    const e2etest::ProgramResult grab = session.Run({program, "--whole-screen", "--output", file}, 60000);
    ASSERT_EQ(grab.status, 0) << "the command-line grab failed";
    // netpbm's decoder, which takes nothing but a well-formed PNG.
    const e2etest::ProgramResult decoded = e2etest::RunProgram({"pngtopnm", file});
    ASSERT_EQ(decoded.status, 0) << "the file is no PNG";
    const std::string pixels = scratch + "/command-line.ppm";
    std::ofstream(pixels, std::ios::binary) << decoded.output;
    ASSERT_TRUE(e2etest::ReadPpm(pixels, written));
    ASSERT_EQ(written.width, screen.width);
    ASSERT_EQ(written.height, screen.height);
    int32_t differingRows = 0;
    for (int32_t y = 0; y < screen.height; ++y) {
        if (!RowMatches(written, 0, y, screen, 0, y, screen.width)) ++differingRows;
    }
    EXPECT_GT(differingRows, 0) << "no watermark in the file";
    EXPECT_LE(differingRows, kStampRows) << "the file is not the screen grim sees";
}

// Desktops that give no picture: the message with the reason, and the view as it was.
struct RefusingDesktop {
    const char* name;
    bool runPortal;       // a portal on the bus, but with no Screenshot behind it
    const char* reason;   // part of the reason the message gives
};

class WaylandRefusal : public WaylandGrab, public ::testing::WithParamInterface<RefusingDesktop> {};

TEST_P(WaylandRefusal, WholeScreenSaysSoAndShowsNoPicture) {
    const RefusingDesktop& desktop = GetParam();
    // A session bus of its own, with nothing that can be started on demand.
    const std::string socket = scratch + "/bus";
    const std::string config = scratch + "/bus.conf";
    {
        std::ofstream out(config);
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << socket
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    }
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                fs::perms::group_read);
    helpers.push_back(std::make_unique<UserProgram>(
        session, std::vector<std::string>{"dbus-daemon", "--nofork", "--config-file=" + config}, scratch + "/bus.log"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); })) << ReadFile(scratch + "/bus.log");
    const std::string bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket;
    if (desktop.runPortal) {
        // The portal with no backends at all: it exports no Screenshot.
        fs::create_directory(scratch + "/no-portals");
        helpers.push_back(std::make_unique<UserProgram>(
            session, std::vector<std::string>{"/usr/libexec/xdg-desktop-portal", "-r"}, scratch + "/portal.log",
            std::vector<std::string>{bus, "XDG_DESKTOP_PORTAL_DIR=" + scratch + "/no-portals"}));
        ASSERT_TRUE(WaitFor([&] {
            return session
                       .Run({"env", bus, "dbus-send", "--session", "--print-reply",
                             "--reply-timeout=2000", "--dest=org.freedesktop.portal.Desktop",
                             "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Peer.Ping"},
                            5000)
                       .status == 0;
        })) << ReadFile(scratch + "/portal.log");
    }

    const std::string window = StartProgram({bus});
    ASSERT_FALSE(window.empty()) << "the main window did not show: " << ReadFile(ErrorFile());
    const Geometry main = *session.WindowGeometry(window);
    Screenshot before, after;
    ASSERT_TRUE(session.Grim(scratch, before));

    session.Click(main.x + 130, main.y + 33);
    session.MoveMouse(main.x + main.width - 5, main.y + main.height - 5);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(ErrorFile()).find(kRefused) != std::string::npos; }))
        << "no message; the program said: " << ReadFile(ErrorFile());
    EXPECT_NE(ReadFile(ErrorFile()).find(desktop.reason), std::string::npos) << ReadFile(ErrorFile());

    // The message box, over the main window: it stays until answered, and Return answers it.
    auto findBox = [&]() -> std::string {
        for (const std::string& id : session.ProgramWindows()) {
            const auto geometry = session.WindowGeometry(id);
            if (id != window && geometry && geometry->width < main.width && geometry->height < main.height) return id;
        }
        return {};
    };
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = findBox()).empty(); })) << "no message box on the screen";
    Pause(1000);
    ASSERT_EQ(findBox(), box) << "the message box went away by itself";
    session.Run({"xdotool", "key", "Return"});
    ASSERT_TRUE(WaitFor([&] { return findBox().empty(); })) << "the message box stayed";
    Pause(300);

    // No picture, black or other: the view's inside is as it was before the click.
    ASSERT_TRUE(session.Grim(scratch, after));
    int64_t changed = 0;
    for (int32_t y = main.y + 60; y < main.y + main.height - 30; ++y) {
        for (int32_t x = main.x + 10; x < main.x + main.width - 10; ++x) {
            if (after.At(x, y) != before.At(x, y)) ++changed;
        }
    }
    EXPECT_EQ(changed, 0) << "the view changed: a picture was shown";
    EXPECT_TRUE(tarnvel->Running()) << "the program ended";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandRefusal,
                         ::testing::Values(RefusingDesktop{"NoPortal", false, "No desktop portal is running"},
                                           RefusingDesktop{"PortalWithoutScreenshot", true,
                                                           "offers no Screenshot"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace waylandtest
