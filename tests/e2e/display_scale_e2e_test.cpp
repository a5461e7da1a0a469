// Tarnvel at 100 %, 110 to 150 % and 200 % (Xft.dpi, and QT_SCALE_FACTOR) and on two
// RandR monitors, as a user meets it: each on a desktop of its own with a
// patterned screen; the whole screen and areas grabbed, saved as BMP files
// and compared pixel for pixel with screenshots taken by xwd and ImageMagick;
// the view showing the grab one image pixel per screen pixel; the interface
// drawn at the DPI; message boxes and dialogs over the main window, on its
// monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "outside_programs.h"
#include "printed_pages.h"
#include "scaled_desktop.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStampColour = 0xE0E0E0;
constexpr uint32_t kWholeScreenShapeFill = 0x00C0C0;  // wholeScreenPicture in the toolbar
constexpr uint32_t kOutline = 0x000000;               // markedRectangle's border in the grab frame

// Never black and never the stamp's grey: every channel 0x10 to 0x8F.
uint32_t PatternAt(int32_t x, int32_t y) {
    const uint32_t red = 0x10 + ((x * 3) & 0x7F);
    const uint32_t green = 0x10 + ((y * 3) & 0x7F);
    const uint32_t blue = 0x10 + (((x / 64 + y / 64) * 16 + x % 7) & 0x7F);
    return (red << 16) | (green << 8) | blue;
}

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t Right() const { return x + width; }
    int32_t Bottom() const { return y + height; }
    bool Contains(int32_t px, int32_t py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    bool Holds(const Rect& inner) const {
        return inner.x >= x && inner.y >= y && inner.Right() <= Right() && inner.Bottom() <= Bottom();
    }
};

Rect RectOf(const WindowGeometry& geometry) { return {geometry.x, geometry.y, geometry.width, geometry.height}; }

struct ScaleCase {
    const char* name;
    DesktopLayout layout;
    const char* scaleFactor;  // QT_SCALE_FACTOR for the program, or null
    double dotsPerInch;       // what the program is to draw at
    int32_t windowX, windowY; // where the main window is put
    std::vector<ScreenPoint> frameMoves;  // where the frame is moved for further grabs
    bool print = false;                   // the last grab printed at its own size too
};

// The screen as xwd -root reads it, decoded by ImageMagick.
bool XwdScreenshot(const std::string& folder, Screenshot& out) {
    const std::string dump = folder + "/screen.xwd", ppm = folder + "/xwd.ppm";
    if (const ProgramResult dumped = RunProgram({"xwd", "-root", "-silent", "-out", dump}); dumped.status != 0) {
        ADD_FAILURE() << "xwd -root: status " << dumped.status;
        return false;
    }
    if (const ProgramResult decoded = RunProgram({"convert", "xwd:" + dump, "-strip", "-depth", "8", "ppm:" + ppm});
        decoded.status != 0) {
        ADD_FAILURE() << "convert of xwd's dump: status " << decoded.status;
        return false;
    }
    return ReadPpm(ppm, out);
}

std::optional<Screenshot> DecodeBmp(const fs::path& file, const std::string& folder) {
    const std::string ppm = folder + "/decoded.ppm";
    if (RunProgram({"convert", "bmp:" + file.string(), "-strip", "-depth", "8", "-type", "TrueColor", "ppm:" + ppm})
            .status != 0)
        return std::nullopt;
    Screenshot image;
    if (!ReadPpm(ppm, image)) return std::nullopt;
    return image;
}

// The file has been written once its size stops changing.
bool WaitUntilWritten(const fs::path& path) {
    std::uintmax_t lastSize = 0;
    return WaitFor([&] {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        const bool settled = !error && size > 0 && size == lastSize;
        lastSize = error ? 0 : size;
        return settled;
    }, 15000);
}

// How a grab compares with the screen it was taken from: every pixel the
// same, but for the light-grey stamp.
struct Comparison {
    int64_t compared = 0, differing = 0, stamp = 0;
    int32_t firstX = -1, firstY = -1;
};

template <class Skip>
Comparison Compare(const Screenshot& grab, const Screenshot& screen, int32_t screenX, int32_t screenY, Skip skip) {
    Comparison result;
    for (int32_t y = 0; y < grab.height; ++y) {
        for (int32_t x = 0; x < grab.width; ++x) {
            if (skip(screenX + x, screenY + y)) continue;
            const uint32_t grabbed = grab.At(x, y);
            if (grabbed == kStampColour) {
                ++result.stamp;
                continue;
            }
            ++result.compared;
            if (grabbed != screen.At(screenX + x, screenY + y)) {
                if (result.differing++ == 0) result.firstX = x, result.firstY = y;
            }
        }
    }
    return result;
}

// For a grab that missed: the shift, within 16 pixels, at which it is the screen exactly.
std::string WhereItCameFrom(const Screenshot& grab, const Screenshot& screen, const Rect& marked) {
    for (int32_t dy = -16; dy <= 16; ++dy)
        for (int32_t dx = -16; dx <= 16; ++dx) {
            if (marked.x + dx < 0 || marked.y + dy < 0 || marked.Right() + dx > screen.width ||
                marked.Bottom() + dy > screen.height)
                continue;
            const Comparison shifted =
                Compare(grab, screen, marked.x + dx, marked.y + dy, [](int32_t, int32_t) { return false; });
            if (shifted.differing == 0)
                return "; it is the screen " + std::to_string(dx) + "," + std::to_string(dy) + " pixels off";
        }
    return "; it is not the screen anywhere near";
}

class ScaledDesktopEndToEnd : public EndToEndTest, public testing::WithParamInterface<ScaleCase> {
protected:
    ScaledDesktopEndToEnd() : EndToEndTest("tarnvel-scale-e2e") {}

    // The program starts in the scratch folder, where its first save dialog
    // opens; the grabs are saved there under bare names.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        previousFolder_ = fs::current_path();
        fs::current_path(scratch.Path());
    }
    void TearDown() override {
        if (!previousFolder_.empty()) fs::current_path(previousFolder_);
    }

    std::string Scratch() const { return scratch.String(); }

    // A length of the design in twips as the program lays it out at the case's DPI.
    int32_t Px(double twips) const {
        return static_cast<int32_t>(std::nearbyint(twips * GetParam().dotsPerInch / 1440.0));
    }
    // A point of the toolbar frame (toolbar at 0, -80 in the client area), each offset laid out on its own.
    ScreenPoint Toolbar(double x, double y) const {
        return {client.x + Px(0) + Px(x), client.y + Px(-80) + Px(y)};
    }

    // The monitor that holds the main window's middle (the whole screen when there are no monitors).
    Rect MainMonitor() const {
        const Rect window = RectOf(mainGeometry);
        const int32_t middleX = window.x + window.width / 2, middleY = window.y + window.height / 2;
        for (const Monitor& monitor : GetParam().layout.monitors) {
            const Rect area{monitor.x, monitor.y, monitor.width, monitor.height};
            if (area.Contains(middleX, middleY)) return area;
        }
        return {0, 0, GetParam().layout.width, GetParam().layout.height};
    }

    // A message box or dialog lies over the main window's middle, wholly on its monitor.
    void ExpectOverTheMainWindow(const std::string& window, const char* what) {
        const std::optional<WindowGeometry> placed = SettledGeometry(window);
        ASSERT_TRUE(placed) << what;
        const Rect box = RectOf(*placed), main = RectOf(mainGeometry);
        EXPECT_TRUE(main.Contains(box.x + box.width / 2, box.y + box.height / 2))
            << what << " at " << box.x << "," << box.y << " " << box.width << "x" << box.height
            << " is not over the main window at " << main.x << "," << main.y << " " << main.width << "x"
            << main.height;
        EXPECT_TRUE(MainMonitor().Holds(box)) << what << " is not wholly on the main window's monitor";
    }

    void ClickToolbar(double left, double top, double size) {
        const ScreenPoint middle = Toolbar(left + size / 2, top + size / 2);
        MoveAndClick(middle.x, middle.y);
        // off the toolbar, so that no tooltip lies over the window
        MoveMouse(mainGeometry.x + mainGeometry.width - 3, mainGeometry.y + mainGeometry.height - 3);
    }

    // Save As from the toolbar (saveIcon), the name typed into the dialog, which
    // shows the scratch folder. A whole path is not typed: its folder is a
    // name the dialog picks out in its list on the way, and under load it may
    // still hold that pick when Return comes and open the folder instead.
    void SaveAs(const fs::path& file) {
        ClickToolbar(950, 160, 240);
        const std::string dialog = WaitForWindow("^Save As$", 10000);
        ASSERT_FALSE(dialog.empty()) << "the toolbar did not open the save dialog";
        ASSERT_NO_FATAL_FAILURE(ExpectOverTheMainWindow(dialog, "the save dialog"));
        // Keys go where the input focus is: typed before the dialog has it,
        // they reach a window the dialog blocks, or a dialog not yet active.
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == dialog && FocusedWindow() == dialog; }, 10000))
            << "the save dialog never got the focus";
        Xdotool({"type", "--delay", "5", file.filename().string()});
        Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitForWindowCount("^Save As$", 0, 10000))
            << "the save dialog did not close"
            << KeptScreen("save-" + file.stem().string());
        ASSERT_TRUE(WaitUntilWritten(file)) << file << " was not written";
    }

    // The grab frame, once it is shown: a window of the program that is not the main window.
    std::string FindFrame() const {
        for (const std::string& id : SearchVisibleWindows({"--class", "tarnvel"})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < mainGeometry.width &&
                geometry->height < mainGeometry.height)
                return id;
        }
        return {};
    }

    // markedRectangle on the screen: the box of its black outline, inside the frame's sizing ring and below its strip.
    std::optional<Rect> FindMarkedArea(const Screenshot& screen, const WindowGeometry& frame) const {
        const WindowGeometry inside{frame.x + Px(90), frame.y + Px(300), frame.width - 2 * Px(90),
                                    frame.height - Px(300) - Px(90)};
        const ColourBox outline = FindColour(screen, kOutline, inside);
        if (outline.Empty()) return std::nullopt;
        return Rect{outline.left, outline.top, outline.right - outline.left + 1, outline.bottom - outline.top + 1};
    }

    // For a failure's message: the screen as it is now, kept under a name that tells which.
    std::string KeptScreen(const std::string& what) const {
        const fs::path kept =
            fs::temp_directory_path() / ("tarnvel-scale-" + std::string(GetParam().name) + "-" + what + ".ppm");
        Screenshot screen;
        if (!TakeScreenshot(Scratch(), screen) || !WriteScreenshot(kept.string(), screen)) return "";
        return "; the screen is kept in " + kept.string();
    }

    // Keeps what a failed area grab is judged by, under names that tell which:
    // the saved grab, the screen it is compared with, and the screen with the frame on it.
    void KeepForFailure(const std::string& what, const fs::path& grab, const Screenshot& screen,
                        const Screenshot& withFrame) {
        const std::string prefix =
            (fs::temp_directory_path() / ("tarnvel-scale-" + std::string(GetParam().name) + "-" + what)).string();
        std::error_code ignored;
        fs::copy_file(grab, prefix + "-grab.bmp", fs::copy_options::overwrite_existing, ignored);
        WriteScreenshot(prefix + "-screen.ppm", screen);
        WriteScreenshot(prefix + "-with-frame.ppm", withFrame);
        std::printf("kept %s-*\n", prefix.c_str());
    }

    std::string mainWindow;
    WindowGeometry mainGeometry;
    ScreenPoint client;

private:
    fs::path previousFolder_;
};

TEST_P(ScaledDesktopEndToEnd, GrabsKeepEveryDevicePixelAndTheInterfaceFollowsTheDpi) {
    const ScaleCase& scale = GetParam();
    ScaledDesktop desktop(scale.layout, Scratch());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    ASSERT_EQ(desktop.ListedMonitors().size(), std::max<std::size_t>(1, scale.layout.monitors.size()));

    // 1. A known picture over the whole root window, read back by import.
    Screenshot painted;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(Scratch(), PatternAt, painted));
    ASSERT_EQ(painted.width, scale.layout.width);
    ASSERT_EQ(painted.height, scale.layout.height);
    ASSERT_EQ(painted.At(scale.layout.width - 1, scale.layout.height - 1),
              PatternAt(scale.layout.width - 1, scale.layout.height - 1));

    // 2. The program, asked for a scale of its own where the case says so.
    if (scale.scaleFactor) setenv("QT_SCALE_FACTOR", scale.scaleFactor, 1);
    RunningProgram tarnvel({program});
    unsetenv("QT_SCALE_FACTOR");
    ASSERT_TRUE(tarnvel.Started());
    mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    Xdotool({"windowmove", "--sync", mainWindow, std::to_string(scale.windowX), std::to_string(scale.windowY)});
    const auto placed = SettledGeometry(mainWindow);
    ASSERT_TRUE(placed);
    mainGeometry = *placed;

    // 3. The interface at the DPI: the whole-screen button and the menu bar
    //    as large as the DPI makes them; the client area found from the button.
    Screenshot shown;
    ASSERT_TRUE(TakeScreenshot(Scratch(), shown));
    const ColourBox button = FindColour(shown, kWholeScreenShapeFill, mainGeometry);
    ASSERT_FALSE(button.Empty()) << "the whole-screen button is not on the screen";
    // wholeScreenPicture is 300 x 225 twips with a one-pixel outline inside.
    EXPECT_NEAR(button.right - button.left + 1, Px(300) - 2, 1) << "the toolbar is not drawn at the DPI";
    EXPECT_NEAR(button.bottom - button.top + 1, Px(225) - 2, 1);
    client = {button.left - 1 - Px(0) - Px(1800), button.top - 1 - Px(-80) - Px(180)};
    const int32_t menuBar = client.y - mainGeometry.y;
    EXPECT_GE(menuBar, 16 * scale.dotsPerInch / 96) << "the menu bar's font is not drawn at the DPI";
    EXPECT_LE(menuBar, 40 * scale.dotsPerInch / 96);

    // 4. A message box: over the main window, on its monitor.
    ClickToolbar(950, 160, 240);  // Save As with nothing grabbed yet
    std::string message;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : VisibleWindows(kMainWindowName))
            if (id != mainWindow) message = id;
        return !message.empty();
    }, 10000)) << "no message box" << KeptScreen("no-message-box");
    ASSERT_NO_FATAL_FAILURE(ExpectOverTheMainWindow(message, "the message box"));
    const std::string messageFrame = TopLevelAncestor(message);
    ASSERT_FALSE(messageFrame.empty()) << "xwininfo does not tell where the message box lies";
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1)) << "the message box did not close";
    // xwd walks the whole window tree and gives up on a window that goes
    // while it looks: the box and the frame round it are gone first.
    ASSERT_TRUE(WaitFor([&] { return !WindowExists(message) && !WindowExists(messageFrame); }, 10000))
        << "the message box's windows were not destroyed";

    // 5. The whole screen: the saved grab is the root window as xwd read it
    //    just before, every device pixel, but for the main window and the stamp.
    Screenshot before;
    ASSERT_TRUE(XwdScreenshot(Scratch(), before));
    ASSERT_EQ(before.width, scale.layout.width);
    ClickToolbar(1800, 180, 255);
    // The view shows the grab one image pixel per screen pixel from its top-left
    // (pictureView at 240, 600 twips, a one-pixel border), which is the pattern.
    const int32_t viewX = client.x + Px(240) + 1, viewY = client.y + Px(600) + 1;
    const int32_t viewWidth = std::min<int32_t>(mainGeometry.x + mainGeometry.width - viewX - Px(120), 400);
    const int32_t viewHeight = std::min<int32_t>(mainGeometry.y + mainGeometry.height - viewY - Px(600), 300);
    ASSERT_GT(viewWidth, 100);
    ASSERT_GT(viewHeight, 100);
    Comparison view;
    const bool viewShown = WaitFor([&] {
        if (!TakeScreenshot(Scratch(), shown)) return false;
        Screenshot part;
        part.width = viewWidth, part.height = viewHeight;
        part.rgb.resize(std::size_t(viewWidth) * viewHeight * 3);
        for (int32_t y = 0; y < viewHeight; ++y)
            for (int32_t x = 0; x < viewWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    part.rgb[(std::size_t(y) * viewWidth + x) * 3 + c] =
                        shown.rgb[(std::size_t(viewY + y) * shown.width + viewX + x) * 3 + c];
        view = Compare(part, before, 0, 0, [&](int32_t x, int32_t y) { return RectOf(mainGeometry).Contains(x, y); });
        return view.compared > 10000 && view.differing == 0;
    }, 10000);
    EXPECT_TRUE(viewShown) << "the view does not show the grab pixel for pixel: " << view.differing << " of "
                           << view.compared << " differ, first at " << view.firstX << "," << view.firstY;

    ASSERT_NO_FATAL_FAILURE(SaveAs(scratch.Path() / "whole.bmp"));
    const auto whole = DecodeBmp(scratch.Path() / "whole.bmp", Scratch());
    ASSERT_TRUE(whole) << "ImageMagick does not read the saved BMP";
    EXPECT_EQ(whole->width, scale.layout.width) << "the grab has the screen's full resolution";
    EXPECT_EQ(whole->height, scale.layout.height);
    if (whole->width == before.width && whole->height == before.height) {
        // The main window and what the window manager draws round it are in the grab as they were.
        const int32_t decoration = Px(90);
        const Rect mainArea{mainGeometry.x - decoration, mainGeometry.y - decoration,
                            mainGeometry.width + 2 * decoration, mainGeometry.height + 2 * decoration};
        const Comparison screen =
            Compare(*whole, before, 0, 0, [&](int32_t x, int32_t y) { return mainArea.Contains(x, y); });
        EXPECT_GT(screen.compared, int64_t(before.width) * before.height / 2);
        EXPECT_EQ(screen.differing, 0) << "the saved whole screen differs from xwd's, first at " << screen.firstX
                                       << "," << screen.firstY;
        EXPECT_GT(screen.stamp, 20) << "no stamp";
    }

    // 6. Area grabs through the frame, where it opens and where the case moves
    //    it: exactly the device pixels inside the marked rectangle, as import
    //    saw them before the program started.
    ClickToolbar(1440, 180, 255);  // areaGrabButton
    std::string frame;
    ASSERT_TRUE(WaitFor([&] { return !(frame = FindFrame()).empty(); }, 10000)) << "the grab frame did not open";
    std::vector<std::optional<ScreenPoint>> places{std::nullopt};
    for (const ScreenPoint& move : scale.frameMoves) places.emplace_back(move);
    int grabNumber = 0;
    for (const std::optional<ScreenPoint>& place : places) {
        SCOPED_TRACE("grab " + std::to_string(grabNumber));
        if (place) {
            Xdotool({"windowmove", "--sync", frame, std::to_string(place->x), std::to_string(place->y)});
            ASSERT_TRUE(WaitFor([&] {
                const auto now = ReadGeometry(frame);
                return now && now->x == place->x && now->y == place->y;
            })) << "the frame did not move to " << place->x << "," << place->y;
        }
        const auto at = SettledGeometry(frame);
        ASSERT_TRUE(at);
        std::optional<Rect> marked;
        ASSERT_TRUE(WaitFor([&] {
            return TakeScreenshot(Scratch(), shown) && (marked = FindMarkedArea(shown, *at)).has_value();
        })) << "the marked area is not on the screen";
        // markedRectangle is 2400 x 2010 twips at design.
        EXPECT_NEAR(marked->width, 2400 * scale.dotsPerInch / 1440, 1);
        EXPECT_NEAR(marked->height, 2010 * scale.dotsPerInch / 1440, 1);

        MoveAndClick(at->x + Px(195 + 495 / 2), at->y + Px(30 + 255 / 2));  // "Grab"
        MoveMouse(mainGeometry.x + mainGeometry.width - 3, mainGeometry.y + mainGeometry.height - 3);
        const fs::path file = scratch.Path() / ("area" + std::to_string(grabNumber++) + ".bmp");
        Pause(500);
        ASSERT_NO_FATAL_FAILURE(SaveAs(file));
        const auto area = DecodeBmp(file, Scratch());
        ASSERT_TRUE(area) << "ImageMagick does not read " << file;
        EXPECT_EQ(area->width, marked->width) << "the grab is not the marked area's size";
        EXPECT_EQ(area->height, marked->height);
        if (area->width == marked->width && area->height == marked->height) {
            const Comparison inside = Compare(*area, painted, marked->x, marked->y, [](int32_t, int32_t) { return false; });
            EXPECT_EQ(inside.differing, 0) << "the grab at " << marked->x << "," << marked->y
                                           << " differs from the screen there, first at " << inside.firstX << ","
                                           << inside.firstY << " (" << inside.differing << " of " << inside.compared
                                           << ")" << WhereItCameFrom(*area, painted, *marked);
            EXPECT_GT(inside.compared, int64_t(area->width) * area->height / 2);
            if (inside.differing != 0) {
                std::printf("frame inside at %d,%d %dx%d\n", at->x, at->y, at->width, at->height);
                KeepForFailure("grab" + std::to_string(grabNumber - 1), file, painted, shown);
            }
        }
    }

    // 7. File > Print: the last grab at its own size on the page, at the display's DPI.
    if (const std::optional<std::string> folder = printtest::TestPdfFolder(); scale.print && folder) {
        std::set<std::string> before;
        for (const fs::directory_entry& entry : fs::directory_iterator(*folder)) before.insert(entry.path());
        ActivateWindow(mainWindow);
        for (const char* key : {"alt+f", "p", "Return"}) {
            Xdotool({"key", "--clearmodifiers", key});
            Pause(250);
        }
        std::string pdf;
        ASSERT_TRUE(WaitFor([&] {
            for (const fs::directory_entry& entry : fs::directory_iterator(*folder))
                if (entry.path().extension() == ".pdf" && !before.count(entry.path()) &&
                    printtest::ReadPdfInfo(entry.path()))
                    pdf = entry.path();
            return !pdf.empty();
        }, 60000)) << "no page came out of the test printer";
        printtest::WaitUntilQueueIsEmpty();
        const std::vector<printtest::PdfImage> images = printtest::ListImages(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, Px(2400)) << "the grab's own pixels";
        EXPECT_NEAR(images[0].xPpi, scale.dotsPerInch, 1) << "at its own size at the display's DPI";
        EXPECT_NEAR(images[0].yPpi, scale.dotsPerInch, 1);
    }

    EXPECT_EQ(tarnvel.Close(10000), 0);
}

void PrintTo(const ScaleCase& scale, std::ostream* out) { *out << scale.name; }

const std::vector<Monitor> kTwoMonitors{{"LEFT", 0, 0, 1024, 768}, {"RIGHT", 1024, 0, 800, 600}};

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledDesktopEndToEnd,
    testing::Values(
        ScaleCase{"At96Dpi", {1024, 768, 96, {}}, nullptr, 96, 480, 30, {}},
        // The scales people pick between 100 % and 150 %: markedRectangle's twips fall on half pixels there.
        ScaleCase{"At110DpiFromXftDpi", {1174, 880, 110, {}}, nullptr, 110, 550, 34, {{300, 420}}},
        ScaleCase{"At120DpiFromXftDpi", {1280, 960, 120, {}}, nullptr, 120, 600, 38, {{301, 421}}},
        ScaleCase{"At130DpiFromXftDpi", {1386, 1040, 130, {}}, nullptr, 130, 650, 40, {{303, 433}}},
        ScaleCase{"At140DpiFromXftDpi", {1494, 1120, 140, {}}, nullptr, 140, 700, 40, {{305, 447}}},
        ScaleCase{"At144DpiFromXftDpi", {1536, 1152, 144, {}}, nullptr, 144, 730, 40, {}, true},
        ScaleCase{"At192DpiFromXftDpi", {2048, 1536, 192, {}}, nullptr, 192, 980, 40, {}, true},
        ScaleCase{"At192DpiFromQtScaleFactor", {2048, 1536, 0, {}}, "2", 192, 980, 40, {}},
        // The frame on the left monitor, on the right one, and across the boundary.
        ScaleCase{"OnTwoMonitors", {1824, 768, 96, kTwoMonitors}, nullptr, 96, 1200, 30, {{1100, 420}, {960, 300}}},
        // icewm draws a border round every window and says how wide in _NET_FRAME_EXTENTS.
        ScaleCase{"At192DpiFromXftDpiUnderIceWm", {2048, 1536, 192, {}, WindowManager::IceWm}, nullptr, 192, 980, 40,
                  {}},
        ScaleCase{"OnTwoMonitorsUnderIceWm", {1824, 768, 96, kTwoMonitors, WindowManager::IceWm}, nullptr, 96, 1200,
                  30, {{1100, 420}, {960, 300}}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2etest
