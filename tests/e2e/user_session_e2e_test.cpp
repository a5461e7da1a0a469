// A user's whole session, end to end, under openbox and under icewm: on a
// 1920 x 1080 screen showing a known picture, tarnvel is driven only by
// xdotool (menus by their access keys and arrow keys, toolbar items by where
// they sit): whole-screen grab, drag, stretch by the corner, "50%",
// "Horizontal", "90", save as JPEG, Reset, area grab through the frame moved
// and resized, "180", "-25%", save as BMP, both prints, Clear, and closing
// with the frame still open. After each step the screen, read by
// ImageMagick, is held against what the test works out from the known
// picture; the files (djpeg, ImageMagick) and pages (poppler) too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "outside_programs.h"
#include "printed_pages.h"
#include "user_session_desktop.h"
#include "user_session_reference.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
constexpr double kTwipsPerPixel = 15;  // as Pixels counts them, for sizes read back
// the save dialog may take a while on a busy machine
constexpr int kDialogTimeoutMs = 8000;
// How far the view's origin, fitted to a scaled view with a tolerance, may be
// from where it stands: the first exact checks after such fits search this far.
constexpr int32_t kFittedOriginSlack = 3;

// Seconds since the session began, printed beside each step.
double Elapsed() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::optional<RgbImage> DecodeFile(const std::vector<std::string>& command, const fs::path& ppm) {
    if (RunProgram(command, 60000).status != 0) return std::nullopt;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    int32_t width = 0, height = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255) return std::nullopt;
    in.get();
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    RgbImage image(width, height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (uint32_t(bytes[i * 3]) << 16) | (uint32_t(bytes[i * 3 + 1]) << 8) | bytes[i * 3 + 2];
    return image;
}

// Mean channel difference of two images of one size, and how many pixels differ at all.
struct ImageDifference {
    double mean = 1e9;
    int64_t differing = 0;
};
ImageDifference Difference(const RgbImage& a, const RgbImage& b) {
    ImageDifference result;
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return result;
    int64_t total = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int difference = ChannelDifference(a.pixels[i], b.pixels[i]);
        total += difference;
        result.differing += difference != 0;
    }
    result.mean = double(total) / double(a.pixels.size());
    return result;
}

std::set<std::string> PdfsIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".pdf") names.insert(entry.path().string());
    return names;
}

// The new PDFs once one has come and the queue is empty (a job's file is
// whole when the job has left the queue); none if none came in timeoutMs.
std::vector<std::string> NewPdfs(const std::string& folder, const std::set<std::string>& before, int timeoutMs) {
    const auto fresh = [&] {
        std::vector<std::string> names;
        for (const std::string& name : PdfsIn(folder))
            if (!before.count(name)) names.push_back(name);
        return names;
    };
    if (!WaitFor([&] { return !fresh().empty(); }, timeoutMs, 250)) return {};
    printtest::WaitUntilQueueIsEmpty();
    return fresh();
}

class UserSession : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        Elapsed();
        ASSERT_TRUE(ProgramOnPath(WindowManagerName(GetParam()))) << WindowManagerName(GetParam()) << " is missing";
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xprop", "import", "display", "convert",
                                 "djpeg", "pdfimages", "pdfinfo", "pdftoppm"}) {
            ASSERT_TRUE(ProgramOnPath(tool)) << tool << " is missing";
        }
        const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
        ASSERT_TRUE(buildFolder) << "TARNVEL_BUILD_DIR names the folder holding tarnvel";
        program = (fs::path(buildFolder) / "tarnvel").string();
        ASSERT_TRUE(fs::exists(program)) << program;
        scratch = fs::temp_directory_path() / ("tarnvel-user-session-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        // a folder for each file, so the dialog's name completion never offers the other
        fs::create_directories(scratch / "out" / "jpeg");
        fs::create_directories(scratch / "out" / "bmp");
        fs::create_directories(scratch / "work");
        // the program on the X server, whatever the test runner was given
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("TARNVEL_DISPLAY");
        desktop = std::make_unique<SessionDesktop>(kScreenWidth, kScreenHeight, Work(), GetParam());
        ASSERT_TRUE(desktop->Ready()) << desktop->Failure();
    }

    void TearDown() override {
        tarnvel.reset();
        desktop.reset();
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(scratch, ignored);
    }

    std::string Work() const { return (scratch / "work").string(); }
    fs::path Out(const std::string& name) const { return scratch / "out" / name; }

    Screenshot Screen() {
        Screenshot screen;
        EXPECT_TRUE(TakeScreenshot(Work(), screen));
        return screen;
    }

    // The pointer away from the view and the toolbar (no tooltip), on the
    // known picture left of the main window.
    void PointerAside() {
        MoveMouse(8, kScreenHeight - 8);
        Pause(400);
    }

    void Activate() {
        ActivateWindow(mainWindow);
        Pause(150);
    }

    // A toolbar item by where it sits: toolbar at (0, -80), the item inside it, twips.
    void ClickToolbar(float left, float top, float width, float height) {
        ClickAt(clientX + Pixels(left + width / 2), clientY + Pixels(-80 + top + height / 2));
        Pause(600);
        PointerAside();
    }

    void Menu(const std::vector<std::string>& keys) {
        Activate();
        PressKeys(keys);
        Pause(600);
        PointerAside();
    }

    // The part of the main window where the view can be seen: below the
    // toolbar strip, above the bottom strip, and not where the grab frame lies.
    Area ViewVisibleArea() const {
        const int32_t top = clientY + Pixels(440) + 2;
        return {clientX, top, clientWidth - 2, clientY + clientHeight - Pixels(255) - 2 - top};
    }

    void ExpectNoMessageBox(const std::string& after) {
        EXPECT_EQ(VisibleWindows(kMainWindowName).size(), 1u) << "a message box after " << after;
    }

    // The view against the reference: the best placement within a pixel of
    // where and how large it should be, most pixels near the reference.
    template <class MakeImage>
    Placement CheckView(const std::string& step, const Screenshot& screen, int32_t width, int32_t height,
                        int32_t sizeSlack, int tolerance, double fraction, MakeImage makeImage) {
        const Placement placed = BestPlacement(screen, viewX, viewY, width, height, sizeSlack, 2,
                                               ViewVisibleArea(), tolerance, makeImage);
        std::printf("%6.1fs %-22s view %dx%d at %d,%d: %lld of %lld pixels within %d, mean difference %.2f\n",
                    Elapsed(), step.c_str(), placed.image.width, placed.image.height, placed.originX, placed.originY,
                    static_cast<long long>(placed.comparison.within), static_cast<long long>(placed.comparison.compared),
                    tolerance, placed.comparison.meanDifference);
        EXPECT_GT(placed.comparison.compared, 20000) << step << ": too little of the view is on the screen";
        EXPECT_GE(placed.comparison.Fraction(), fraction) << step << ": the view does not show what it should";
        if (HasFailure()) KeepScreen(step);
        return placed;
    }

    void KeepScreen(const std::string& step) {
        const fs::path kept = fs::temp_directory_path() / ("tarnvel-user-session-" + step + ".ppm");
        std::error_code ignored;
        fs::copy_file(fs::path(Work()) / "screen.ppm", kept, fs::copy_options::overwrite_existing, ignored);
    }

    void ExpectExact(const std::string& step, const ExactCheck& check, double fraction) {
        std::printf("%6.1fs %-22s exact map: %lld of %lld pixels (%dx%d at %d,%d)\n", Elapsed(), step.c_str(),
                    static_cast<long long>(check.equal), static_cast<long long>(check.compared), check.width,
                    check.height, check.originX, check.originY);
        EXPECT_GT(check.compared, 5000) << step;
        EXPECT_GE(check.Fraction(), fraction) << step << ": not the exact map of the view before";
    }

    // Save As: the dialog opened, the name typed, Return.
    void SaveAs(const fs::path& path, bool fromToolbar) {
        if (fromToolbar)
            ClickToolbar(950, 160, 240, 240);  // saveIcon
        else
            Menu({"alt+f", "a"});
        ASSERT_TRUE(WaitForWindowCount("^Save As$", 1, kDialogTimeoutMs)) << "the save dialog did not open";
        Pause(400);
        Xdotool({"type", "--delay", "10", path.string()});
        Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitForWindowCount("^Save As$", 0, kDialogTimeoutMs)) << "the save dialog did not close";
        Pause(800);
        PointerAside();
    }

    // The view's client area as it stands: where, how large, what it shows.
    void Adopt(const Placement& placed) {
        viewX = placed.originX;
        viewY = placed.originY;
        shown = placed.image;
    }

    std::string program;
    fs::path scratch;
    std::unique_ptr<SessionDesktop> desktop;
    std::unique_ptr<BackgroundProgram> tarnvel;
    std::string mainWindow;
    int32_t clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
    int32_t viewX = 0, viewY = 0;  // the view's client area on the screen
    RgbImage shown;                // what it should show
};

TEST_P(UserSession, AUsersWholeSessionDrivenByMouseAndKeys) {
    const char* pdfFolder = std::getenv("TARNVEL_TEST_PDF_DIR");
    if (!pdfFolder || !std::getenv("CUPS_SERVER"))
        GTEST_SKIP() << "no test printer (CUPS_SERVER, TARNVEL_TEST_PDF_DIR): the test command starts one";

    // ---- the program, its window on the right of the screen ----
    tarnvel = std::make_unique<BackgroundProgram>(std::vector<std::string>{program});
    ASSERT_TRUE(tarnvel->Started());
    ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1, 15000)) << "no visible window named Tarnvel";
    mainWindow = VisibleWindows(kMainWindowName).front();
    Xdotool({"windowmove", "--sync", mainWindow, "300", "0"});
    Xdotool({"windowsize", "--sync", mainWindow, "1620", "1040"});
    Pause(700);
    const std::optional<WindowGeometry> window = ReadGeometry(mainWindow);
    ASSERT_TRUE(window);
    ASSERT_GT(window->width, 1500);
    ASSERT_GT(window->height, 950);
    PointerAside();
    {
        // the client area's origin, from where the whole-screen button's picture shows
        const Screenshot screen = Screen();
        // only the toolbar's left end, where the button sits
        const std::optional<ScreenPoint> origin = FindClientOrigin(screen, {window->x, window->y, 400, 120});
        ASSERT_TRUE(origin) << "the whole-screen button is not on the screen";
        clientX = origin->x;
        clientY = origin->y;
        clientWidth = window->x + window->width - clientX;
        clientHeight = window->y + window->height - clientY;
        ASSERT_NEAR(clientX, window->x, 1);
    }

    // ---- 1. whole-screen grab (wholeScreenButton) ----
    const Screenshot beforeGrab = Screen();
    // the screen shows the known picture beside the main window
    for (int32_t y = 0; y < kScreenHeight; y += 7)
        for (int32_t x = 0; x < window->x - 2; x += 7)
            ASSERT_EQ(beforeGrab.At(x, y), KnownPictureAt(x, y)) << x << "," << y;
    const RgbImage grab = FromScreenshot(beforeGrab);
    ClickToolbar(1800, 180, 255, 255);
    ExpectNoMessageBox("the whole-screen grab");
    viewX = clientX + Pixels(240) + 1;  // pictureView at 240, 600 twips, a one-pixel border
    viewY = clientY + Pixels(600) + 1;
    Screenshot screen = Screen();
    // the grab as the screen was, stamped: all but the stamp's few rows alike
    Adopt(CheckView("whole-screen grab", screen, kScreenWidth, kScreenHeight, 0, 0, 0.97,
                    [&](int32_t, int32_t) { return grab; }));
    ASSERT_FALSE(HasFailure());
    const int32_t grabOriginX = viewX, grabOriginY = viewY;

    // ---- 2. drag the image 400 pixels left and up ----
    DragMouse(clientX + 800, clientY + 600, clientX + 400, clientY + 200);
    PointerAside();
    viewX -= 400;
    viewY -= 400;
    screen = Screen();
    Adopt(CheckView("drag", screen, kScreenWidth, kScreenHeight, 0, 0, 0.97,
                    [&](int32_t, int32_t) { return grab; }));
    EXPECT_EQ(viewX, grabOriginX - 400);
    EXPECT_EQ(viewY, grabOriginY - 400);
    ASSERT_FALSE(HasFailure());
    // what the view holds now, the stamp included, read where it shows
    const RgbImage stamped = [&] {
        RgbImage image = grab;
        const Area visible = ViewVisibleArea();
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                if (visible.Contains(viewX + x, viewY + y)) image.At(x, y) = screen.At(viewX + x, viewY + y);
        return image;
    }();

    // ---- 3. stretch by the corner, in proportion to the grab ----
    // pictureView's outer right and bottom edges (border one pixel); the corner zone just past them
    const int32_t outerLeft = viewX - 1, outerTop = viewY - 1;
    const int32_t right = outerLeft + kScreenWidth + 2, bottom = outerTop + kScreenHeight + 2;
    ASSERT_LT(right + 8, clientX + clientWidth);
    ASSERT_LT(bottom + 8, clientY + clientHeight - Pixels(255));
    const int32_t targetX = outerLeft + 1000;
    DragMouse(right + 3, bottom + 3, targetX, bottom - 300);
    PointerAside();
    // width = pointer - Left; p = round(GrabWidth / 100), then round(width / p); height = GrabHeight * p / 100
    const double widthTwips = (targetX - outerLeft) * kTwipsPerPixel;
    const double perCent = std::nearbyint(kScreenWidth * kTwipsPerPixel / 100);
    const double p = std::nearbyint(widthTwips / perCent);
    const double heightTwips = kScreenHeight * kTwipsPerPixel * p / 100;
    int32_t width = Pixels(widthTwips) - 2, height = Pixels(heightTwips) - 2;
    screen = Screen();
    ExpectNoMessageBox("the stretch");
    Adopt(CheckView("stretch (corner)", screen, width, height, 1, 16, 0.90,
                    [&](int32_t w, int32_t h) { return Scaled(stamped, w, h); }));
    ASSERT_FALSE(HasFailure());

    // ---- 4. "50%": 1.5 times sizeMaster's outer size ----
    Menu({"alt+i", "z", "Down", "Down", "Down", "Return"});
    width = static_cast<int32_t>(std::nearbyint((shown.width + 2) * 1.5)) - 2;
    height = static_cast<int32_t>(std::nearbyint((shown.height + 2) * 1.5)) - 2;
    {
        const RgbImage before = shown;
        screen = Screen();
        ExpectNoMessageBox("50%");
        Adopt(CheckView("50%", screen, width, height, 1, 16, 0.90,
                        [&](int32_t w, int32_t h) { return Scaled(before, w, h); }));
    }
    ASSERT_FALSE(HasFailure());

    // ---- 5. "Horizontal": left and right change places ----
    Screenshot beforeMirror, afterMirror, beforeTurn, afterTurn;
    {
        const Screenshot before = screen;
        beforeMirror = screen;
        Menu({"alt+i", "Down", "Down", "Down", "Right", "Down", "Return"});
        screen = Screen();
        afterMirror = screen;
        ExpectNoMessageBox("Horizontal");
        ExpectExact("Horizontal", CheckExactMap(before, screen, viewX, viewY, shown.width, shown.height, false,
                                                ViewVisibleArea(),
                                                [](int32_t w, int32_t, int32_t x, int32_t y) {
                                                    return SourcePoint{w - 1 - x, y};
                                                }, 1, kFittedOriginSlack),
                    0.99);
        const RgbImage mirrored = Mirrored(shown, true, false);
        Adopt(CheckView("Horizontal", screen, shown.width, shown.height, 0, 16, 0.90,
                        [&](int32_t, int32_t) { return mirrored; }));
    }
    ASSERT_FALSE(HasFailure());

    // ---- 6. "90": a quarter turn clockwise ----
    {
        const Screenshot before = screen;
        beforeTurn = screen;
        const RgbImage unturned = shown;
        Menu({"alt+i", "Down", "Down", "Down", "Down", "Right", "Return"});
        Pause(1000);
        screen = Screen();
        afterTurn = screen;
        ExpectNoMessageBox("90");
        ExpectExact("90", CheckExactMap(before, screen, viewX, viewY, unturned.width, unturned.height, true,
                                        ViewVisibleArea(),
                                        [](int32_t w, int32_t h, int32_t x, int32_t y) {
                                            return QuarterTurnSource(w, h, true, x, y);
                                        }, 1, kFittedOriginSlack),
                    0.99);
        Adopt(CheckView("90", screen, unturned.height, unturned.width, 1, 16, 0.90, [&](int32_t w, int32_t h) {
            return QuarterTurned(Scaled(unturned, h, w), true);
        }));
    }
    ASSERT_FALSE(HasFailure());

    // ---- 7. save as JPEG (File, Save As) ----
    SaveAs(Out("jpeg/session.jpg"), false);
    ExpectNoMessageBox("the JPEG save");
    int32_t turnedWidth = 0, turnedHeight = 0;  // the view's exact size after the turn, from the file
    {
        const fs::path ppm = scratch / "work" / "jpeg.ppm";
        const std::optional<RgbImage> jpeg =
            DecodeFile({"djpeg", "-pnm", "-outfile", ppm.string(), Out("jpeg/session.jpg").string()}, ppm);
        ASSERT_TRUE(jpeg) << "djpeg does not read the saved JPEG";
        EXPECT_NEAR(jpeg->width, shown.width, 1) << "the size the view shows";
        EXPECT_NEAR(jpeg->height, shown.height, 1);
        turnedWidth = jpeg->width;
        turnedHeight = jpeg->height;
        // the file against the view on the screen, where it shows
        screen = Screen();
        const Comparison comparison = Compare(screen, viewX, viewY, *jpeg, ViewVisibleArea(), 24, 1);
        std::printf("%-22s %dx%d, %lld of %lld shown pixels within 24, mean difference %.2f\n", "JPEG file",
                    jpeg->width, jpeg->height, static_cast<long long>(comparison.within),
                    static_cast<long long>(comparison.compared), comparison.meanDifference);
        EXPECT_LE(comparison.meanDifference, 4.0) << "upright, not mirrored, the view's pixels";
        EXPECT_GE(comparison.Fraction(), 0.97);
        const std::optional<RgbImage> checked = DecodeFile(
            {"convert", Out("jpeg/session.jpg").string(), "-depth", "8", "ppm:" + ppm.string()}, ppm);
        ASSERT_TRUE(checked) << "ImageMagick does not read the saved JPEG";
        EXPECT_LE(Difference(*checked, *jpeg).mean, 2.0);
        if (jpeg->width == shown.width && jpeg->height == shown.height) {
            EXPECT_LE(Difference(*jpeg, shown).mean, 12.0) << "the file against the reference";
        }
    }
    ASSERT_FALSE(HasFailure());

    // ---- 8. Reset: the grab as taken, where the image now stands ----
    Menu({"alt+i", "Return"});
    screen = Screen();
    ExpectNoMessageBox("Reset");
    Adopt(CheckView("Reset", screen, kScreenWidth, kScreenHeight, 0, 0, 0.999,
                    [&](int32_t, int32_t) { return stamped; }));
    ASSERT_FALSE(HasFailure());
    // The grab, shown pixel for pixel, fixes where the view stands; the JPEG
    // fixed its size after the turn: the mirror and the turn once more, exactly there.
    ExpectExact("Horizontal, exactly", CheckExactMap(beforeMirror, afterMirror, viewX, viewY, turnedHeight,
                                                      turnedWidth, false, ViewVisibleArea(),
                                                      [](int32_t w, int32_t, int32_t x, int32_t y) {
                                                          return SourcePoint{w - 1 - x, y};
                                                      }, 0, 0),
                1.0);
    ExpectExact("90, exactly", CheckExactMap(beforeTurn, afterTurn, viewX, viewY, turnedHeight, turnedWidth, true,
                                             ViewVisibleArea(),
                                             [](int32_t w, int32_t h, int32_t x, int32_t y) {
                                                 return QuarterTurnSource(w, h, true, x, y);
                                             }, 0, 0),
                1.0);

    // ---- 9. area grab through the frame, moved and resized ----
    ClickToolbar(1440, 180, 255, 255);  // areaGrabButton
    std::string frame;
    const auto findFrame = [&] {
        for (const std::string& id : SearchVisibleWindows({"--class", "tarnvel"})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < 400) return id;
        }
        return std::string();
    };
    WaitFor([&] { return !(frame = findFrame()).empty(); });
    ASSERT_FALSE(frame.empty()) << "the grab frame did not open";
    Pause(400);
    const std::optional<WindowGeometry> opened = ReadGeometry(frame);
    ASSERT_TRUE(opened);
    // by its strip (right of "Grab") to 20, 600: over the known picture
    DragMouse(opened->x + 100, opened->y + 8, 20 + 100, 600 + 8);
    Pause(400);
    const std::optional<WindowGeometry> moved = ReadGeometry(frame);
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->x, 20);
    ASSERT_EQ(moved->y, 600);
    // by its sizing border's corner: 60 pixels wider, 45 higher
    DragMouse(moved->x + moved->width - 2, moved->y + moved->height - 2, moved->x + moved->width + 58,
              moved->y + moved->height + 43);
    Pause(400);
    const std::optional<WindowGeometry> placed = ReadGeometry(frame);
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->width, moved->width + 60);
    ASSERT_EQ(placed->height, moved->height + 45);
    ClickAt(placed->x + 25, placed->y + 9);  // "Grab"
    Pause(900);
    PointerAside();
    // the rectangle: markedRectangle 8 and 24 pixels inside the client area xwininfo reports, the size of markedRectangle (design 160 x 134, grown)
    const int32_t areaLeft = placed->x + 8, areaTop = placed->y + 24;
    const int32_t areaWidth = 160 + 60, areaHeight = 134 + 45;
    RgbImage area(areaWidth, areaHeight);
    for (int32_t y = 0; y < areaHeight; ++y)
        for (int32_t x = 0; x < areaWidth; ++x) area.At(x, y) = KnownPictureAt(areaLeft + x, areaTop + y);
    viewX = grabOriginX;
    viewY = grabOriginY;
    screen = Screen();
    ExpectNoMessageBox("the area grab");
    // the known picture under the frame, none of the frame; the stamp's rows aside
    Adopt(CheckView("area grab", screen, areaWidth, areaHeight, 0, 0, 0.85,
                    [&](int32_t, int32_t) { return area; }));
    EXPECT_EQ(viewX, grabOriginX) << "at 240, 600 again";
    EXPECT_EQ(viewY, grabOriginY);
    ASSERT_FALSE(HasFailure());
    const RgbImage areaStamped = Crop(screen, {viewX, viewY, areaWidth, areaHeight});

    // ---- 10. "180" ----
    {
        const Screenshot before = screen;
        Menu({"alt+i", "Down", "Down", "Down", "Down", "Right", "Down", "Return"});
        screen = Screen();
        ExpectNoMessageBox("180");
        ExpectExact("180", CheckExactMap(before, screen, viewX, viewY, areaWidth, areaHeight, false,
                                         ViewVisibleArea(),
                                         [](int32_t w, int32_t h, int32_t x, int32_t y) {
                                             return SourcePoint{w - 1 - x, h - 1 - y};
                                         }, 1, 1),
                    1.0);
        const RgbImage turned = Mirrored(areaStamped, true, true);
        Adopt(CheckView("180", screen, areaWidth, areaHeight, 0, 0, 1.0, [&](int32_t, int32_t) { return turned; }));
    }
    ASSERT_FALSE(HasFailure());

    // the half turn keeps the view where the area grab put it, matched pixel for pixel
    const int32_t areaViewX = viewX, areaViewY = viewY;

    // ---- 11. "-25%" ----
    Menu({"alt+i", "z", "Down", "Return"});
    {
        const RgbImage before = shown;
        width = static_cast<int32_t>(std::nearbyint((before.width + 2) * 0.75)) - 2;
        height = static_cast<int32_t>(std::nearbyint((before.height + 2) * 0.75)) - 2;
        screen = Screen();
        ExpectNoMessageBox("-25%");
        Adopt(CheckView("-25%", screen, width, height, 1, 24, 0.85,
                        [&](int32_t w, int32_t h) { return Scaled(before, w, h); }));
    }
    ASSERT_FALSE(HasFailure());
    // the view exactly as the screen shows it (all of it is in sight), at the size the file gives
    RgbImage finalView;

    // ---- 12. save as BMP (the toolbar's save button) ----
    SaveAs(Out("bmp/session.bmp"), true);
    ExpectNoMessageBox("the BMP save");
    {
        const fs::path ppm = scratch / "work" / "bmp.ppm";
        const std::optional<RgbImage> bmp =
            DecodeFile({"convert", Out("bmp/session.bmp").string(), "-depth", "8", "ppm:" + ppm.string()}, ppm);
        ASSERT_TRUE(bmp) << "ImageMagick does not read the saved BMP";
        ASSERT_NEAR(bmp->width, shown.width, 1) << "the size the view shows";
        ASSERT_NEAR(bmp->height, shown.height, 1);
        finalView = Crop(screen, {areaViewX, areaViewY, bmp->width, bmp->height});
        EXPECT_EQ(Difference(*bmp, finalView).differing, 0) << "the BMP is the view, pixel for pixel";
        EXPECT_LE(Difference(*bmp, Scaled(Mirrored(areaStamped, true, true), bmp->width, bmp->height)).mean, 12.0)
            << "the file against the reference";
    }
    ASSERT_FALSE(HasFailure());

    // ---- 13. "Print" and "Print (page size)" to the test PDF printer ----
    for (const bool fitted : {false, true}) {
        const std::set<std::string> before = PdfsIn(pdfFolder);
        if (fitted)
            Menu({"alt+f", "p", "Down", "Return"});
        else
            Menu({"alt+f", "p", "Return"});
        const std::string step = fitted ? "Print (page size)" : "Print";
        const std::vector<std::string> pdfs = NewPdfs(pdfFolder, before, 60000);
        ExpectNoMessageBox(step);
        ASSERT_EQ(pdfs.size(), 1u) << step << ": one job";
        const std::optional<printtest::PdfInfo> info = printtest::ReadPdfInfo(pdfs[0]);
        ASSERT_TRUE(info) << pdfs[0];
        EXPECT_EQ(info->pages, 1) << step;
        const std::vector<printtest::PdfImage> images = printtest::ListImages(pdfs[0]);
        ASSERT_EQ(images.size(), 1u) << step;
        EXPECT_EQ(images[0].width, finalView.width) << step << ": the view at screen resolution";
        EXPECT_EQ(images[0].height, finalView.height) << step;
        if (fitted) {
            // wider than high: landscape, the printable width filled, proportions kept
            EXPECT_NEAR(images[0].xPpi, images[0].yPpi, 0.5) << step;
            EXPECT_LT(images[0].xPpi, 96) << step << ": larger than its own size";
        } else {
            EXPECT_NEAR(images[0].xPpi, 96, 1) << step << ": at its own physical size";
        }
        const std::optional<printtest::PageRender> stored = printtest::ExtractFirstImage(pdfs[0], Work());
        ASSERT_TRUE(stored) << step;
        RgbImage printed(stored->width, stored->height);
        printed.pixels = stored->pixels;
        const ImageDifference difference = Difference(printed, finalView);
        std::printf("%-22s %dx%d image, mean difference to the view %.2f\n", step.c_str(), printed.width,
                    printed.height, difference.mean);
        EXPECT_LE(difference.mean, 6.0) << step << ": the page holds the view";
    }
    ASSERT_FALSE(HasFailure());

    // ---- 14. Clear (clearIcon) ----
    ClickToolbar(2350, 200, 240, 240);
    screen = Screen();
    {
        int64_t white = 0, total = 0;
        for (int32_t y = viewY - 1; y <= viewY + finalView.height; ++y)
            for (int32_t x = viewX - 1; x <= viewX + finalView.width; ++x, ++total)
                white += screen.At(x, y) == kWhite;
        EXPECT_EQ(white, total) << "Clear leaves the window's white background where the image was";
    }
    ExpectNoMessageBox("Clear");

    // ---- 15. close with the frame still open (exitIcon, the exit button) ----
    ASSERT_FALSE(findFrame().empty()) << "the grab frame is still open";
    ClickToolbar(120, 160, 240, 240);
    EXPECT_EQ(tarnvel->Wait(10000), 0) << "the program ends normally";
    tarnvel.reset();
    EXPECT_TRUE(SearchAllWindows({"--class", "tarnvel"}).empty()) << "a window of the program is left";
    EXPECT_TRUE(SearchAllWindows({"--name", "Tarnvel|Save As|Failed print"}).empty()) << "a window is left";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, UserSession, ::testing::Values(WindowManager::Openbox, WindowManager::IceWm),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                             return WindowManagerName(info.param);
                         });

}  // namespace
}  // namespace e2etest
