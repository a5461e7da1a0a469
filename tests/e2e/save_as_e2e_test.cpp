// Save As as a user meets it: a grab, the dialog opened from the toolbar and
// from the File menu, names typed with xdotool, the files read by djpeg and
// ImageMagick and compared with the view on the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "desktop_session.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// The names in a folder, for a failure's message.
std::string Listing(const fs::path& folder) {
    std::string names;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        names += " " + entry.path().filename().string();
    return names.empty() ? " (nothing)" : names;
}

// The program writes the file after its dialog has gone: waits until the file
// holds something other than before and its size has stopped changing.
void WaitUntilWritten(const fs::path& path, const std::string& before = {}) {
    std::uintmax_t lastSize = 0;
    WaitFor([&] {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        const bool settled = !error && size > 0 && size == lastSize;
        lastSize = error ? 0 : size;
        return settled && FileBytes(path) != before;
    }, 10000);
}

// An image file read by an outside decoder into rows of red-green-blue.
std::optional<Screenshot> DecodeWith(const std::vector<std::string>& command, const fs::path& ppm) {
    if (RunProgram(command).status != 0) return std::nullopt;
    Screenshot image;
    if (!ReadPpm(ppm.string(), image)) return std::nullopt;
    return image;
}

class SaveAsEndToEnd : public EndToEndTest {
protected:
    SaveAsEndToEnd() : EndToEndTest("tarnvel-save-as-e2e") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        fs::create_directories(scratch.Path() / "out");
        fs::create_directories(scratch.Path() / "work");

        tarnvel.emplace(Command(), 5000);
        ASSERT_TRUE(tarnvel->Started());
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1)) << "no visible window named Tarnvel";
        mainWindow = tarnvel->MainWindow();
        ASSERT_FALSE(mainWindow.empty());
        PlacedMainWindow placed;
        ASSERT_NO_FATAL_FAILURE(PlaceMainWindow(mainWindow, Work(), placed));
        geometry = placed.geometry;
        client = placed.client;
    }

    void TearDown() override { tarnvel.reset(); }

    // How the program is started.
    virtual std::vector<std::string> Command() const { return {program}; }

    std::string Work() const { return (scratch.Path() / "work").string(); }
    fs::path Out(const std::string& name) const { return scratch.Path() / "out" / name; }

    void ClickToolbarItem(float left, float top, float size) {
        const ScreenPoint middle = ToolbarPoint(client, left + size / 2, top + size / 2);
        MoveAndClick(middle.x, middle.y);
        // away from the toolbar, so no tooltip lies over the view
        MoveMouse(geometry.x + geometry.width - 5, geometry.y + geometry.height - 5);
    }

    // wholeScreenButton, the whole-screen grab; done once the view shows a new picture.
    // Call it inside ASSERT_NO_FATAL_FAILURE.
    void Grab() {
        Screenshot before, after;
        ASSERT_TRUE(TakeScreenshot(Work(), before));
        ClickToolbarItem(1800, 180, 255);
        ASSERT_TRUE(WaitForViewChange(before, ShownViewArea(geometry, client), Work(), after))
            << "the view did not show the grab";
    }

    // The part of the view the window shows, on the screen.
    int32_t ViewX() const { return ShownViewArea(geometry, client).x; }
    int32_t ViewY() const { return ShownViewArea(geometry, client).y; }
    int32_t VisibleWidth() const { return ShownViewArea(geometry, client).width; }
    int32_t VisibleHeight() const { return ShownViewArea(geometry, client).height; }

    // The rounding of twips to pixels may put the view a pixel off where its
    // layout says: the offset within two pixels at which the file best
    // matches the screen (the mean channel difference there).
    struct Alignment {
        int32_t dx = 0, dy = 0;
        double meanDifference = 1e9;
        int64_t differing = 0;
    };
    Alignment Align(const Screenshot& file, const Screenshot& view) const {
        Alignment best;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                int64_t total = 0, differing = 0;
                for (int32_t y = 2; y < VisibleHeight() - 2; ++y)
                    for (int32_t x = 2; x < VisibleWidth() - 2; ++x) {
                        const int difference =
                            ChannelDifference(file.At(x, y), view.At(ViewX() + dx + x, ViewY() + dy + y));
                        total += difference;
                        differing += difference != 0;
                    }
                const double mean = double(total) / ((VisibleWidth() - 4) * (VisibleHeight() - 4));
                if (mean < best.meanDifference) best = {dx, dy, mean, differing};
            }
        return best;
    }

    // The screen once the view has been painted: two reads in a row that agree
    // on it (the last read if they never do; what follows judges it).
    bool SettledScreenshot(Screenshot& out) const {
        bool read = TakeScreenshot(Work(), out);
        WaitFor([&] {
            const Screenshot previous = out;
            read = TakeScreenshot(Work(), out);
            return read && previous.width == out.width && previous.height == out.height &&
                   ViewShownEquals(previous, out);
        }, 5000);
        return read;
    }

    bool ViewShownEquals(const Screenshot& a, const Screenshot& b) const {
        for (int32_t y = ViewY(); y < ViewY() + VisibleHeight(); ++y)
            for (int32_t x = ViewX(); x < ViewX() + VisibleWidth(); ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    }

    // The dialog is up once the name box has the focus for what is typed next.
    void WaitForTheDialog(const char* opened) {
        const std::string dialog = WaitForWindow("^Save As$", 5000);
        ASSERT_FALSE(dialog.empty()) << opened;
        ASSERT_TRUE(WaitForFocus(dialog)) << "the dialog is shown without the focus";
    }
    void OpenFromToolbar() {
        ClickToolbarItem(950, 160, 240);  // saveIcon
        ASSERT_NO_FATAL_FAILURE(WaitForTheDialog("the toolbar did not open the dialog"));
    }
    void OpenFromMenu() {
        ActivateWindow(mainWindow);
        Xdotool({"key", "alt+f"});
        ASSERT_TRUE(WaitForProgramWindowCount(2)) << "the File menu did not open";
        Xdotool({"key", "a"});
        ASSERT_NO_FATAL_FAILURE(WaitForTheDialog("File > Save As did not open the dialog"));
    }
    // Keys in the "&Image" menu, which opens on its first item; the program
    // takes them in order, and the command has run once the menus are gone.
    void PressImageMenu(const std::vector<std::string>& keys) {
        ActivateWindow(mainWindow);
        Xdotool({"key", "alt+i"});
        ASSERT_TRUE(WaitForProgramWindowCount(2)) << "the Image menu did not open";
        for (const std::string& key : keys) Xdotool({"key", key});
        ASSERT_TRUE(WaitForProgramWindowCount(1)) << "the Image menu stayed open";
    }
    // The name box has the focus when the dialog opens.
    void TypeNameAndPressEnter(const fs::path& path) {
        Xdotool({"type", "--delay", "10", path.string()});
        Xdotool({"key", "Return"});
    }

    std::optional<Screenshot> Decode(const std::string& tool, const fs::path& file) {
        const fs::path ppm = scratch.Path() / "work" / "decoded.ppm";
        if (tool == "djpeg") return DecodeWith({"djpeg", "-pnm", "-outfile", ppm.string(), file.string()}, ppm);
        return DecodeWith({"convert", file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()}, ppm);
    }

    std::optional<RunningProgram> tarnvel;
    std::string mainWindow;
    WindowGeometry geometry;
    ScreenPoint client;
};

TEST_F(SaveAsEndToEnd, SavesAJpgFromTheToolbarAndABmpFromTheMenuAsTheViewShows) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    Screenshot view;
    ASSERT_TRUE(SettledScreenshot(view));

    ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
    TypeNameAndPressEnter(Out("shot.jpg"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(Out("shot.jpg"));
    for (const std::string tool : {"djpeg", "convert"}) {
        const auto jpeg = Decode(tool, Out("shot.jpg"));
        ASSERT_TRUE(jpeg) << tool << " does not read the JPEG; the folder holds" << Listing(scratch.Path() / "out");
        EXPECT_EQ(jpeg->width, view.width) << "the grab is the whole screen";
        EXPECT_EQ(jpeg->height, view.height);
        const Alignment aligned = Align(*jpeg, view);
        EXPECT_LE(aligned.meanDifference, 4.0) << tool << ": upright, not mirrored";
        EXPECT_LE(ChannelDifference(jpeg->At(0, 0), view.At(ViewX() + aligned.dx, ViewY() + aligned.dy)), 24)
            << "top-left pixel";
    }

    ASSERT_NO_FATAL_FAILURE(OpenFromMenu());
    TypeNameAndPressEnter(Out("SHOT.Bmp"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(Out("SHOT.Bmp"));
    const auto bmp = Decode("convert", Out("SHOT.Bmp"));
    ASSERT_TRUE(bmp) << "ImageMagick does not read the BMP; the folder holds" << Listing(scratch.Path() / "out");
    ASSERT_EQ(bmp->width, view.width);
    ASSERT_EQ(bmp->height, view.height);
    const Alignment aligned = Align(*bmp, view);
    EXPECT_EQ(aligned.differing, 0) << "the BMP is the view pixel for pixel";
    EXPECT_EQ(bmp->At(0, 0), view.At(ViewX() + aligned.dx, ViewY() + aligned.dy)) << "top-left pixel";
    EXPECT_EQ(FileBytes(Out("SHOT.Bmp")).substr(0, 2), "BM");
}

// The border toggle frames the picture and never changes it: with the border
// off the saved file is still the screen, no wider, no strips; after the
// border is back and a mirror, the file is the first one mirrored exactly.
TEST_F(SaveAsEndToEnd, TheBorderToggleLeavesWhatIsSavedAsTheGrab) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    Screenshot screen;
    ASSERT_TRUE(SettledScreenshot(screen));
    ActivateWindow(mainWindow);
    ASSERT_NO_FATAL_FAILURE(PressImageMenu({"Down", "Return"}));  // ShowImageBorder: off

    ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
    TypeNameAndPressEnter(Out("toggled.bmp"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(Out("toggled.bmp"));
    const auto toggled = Decode("convert", Out("toggled.bmp"));
    ASSERT_TRUE(toggled) << "ImageMagick does not read the BMP; the folder holds" << Listing(scratch.Path() / "out");
    ASSERT_EQ(toggled->width, screen.width) << "the grab's own size, border or not";
    ASSERT_EQ(toggled->height, screen.height);
    const Alignment aligned = Align(*toggled, screen);
    EXPECT_EQ(aligned.differing, 0) << "the file is the view pixel for pixel";
    // The right column and bottom row are the screen's, not a white strip.
    int64_t edgeDiffers = 0;
    for (int32_t y = 0; y < screen.height; ++y)
        edgeDiffers += toggled->At(screen.width - 1, y) != screen.At(screen.width - 1, y);
    for (int32_t x = 0; x < screen.width; ++x)
        edgeDiffers += toggled->At(x, screen.height - 1) != screen.At(x, screen.height - 1);
    EXPECT_LE(edgeDiffers, 0) << "the last column and row are the screen's";

    ASSERT_NO_FATAL_FAILURE(PressImageMenu({"Down", "Return"}));  // ShowImageBorder: on again
    ASSERT_NO_FATAL_FAILURE(PressImageMenu({"Down", "Down", "Down", "Right", "Down", "Return"}));  // Mirror/Flip, Horizontal
    ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
    TypeNameAndPressEnter(Out("mirrored.bmp"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(Out("mirrored.bmp"));
    const auto mirrored = Decode("convert", Out("mirrored.bmp"));
    ASSERT_TRUE(mirrored) << "ImageMagick does not read the mirrored BMP";
    ASSERT_EQ(mirrored->width, toggled->width);
    ASSERT_EQ(mirrored->height, toggled->height);
    int64_t differing = 0;
    for (int32_t y = 0; y < mirrored->height; ++y)
        for (int32_t x = 0; x < mirrored->width; ++x)
            differing += mirrored->At(x, y) != toggled->At(toggled->width - 1 - x, y);
    EXPECT_EQ(differing, 0) << "the mirror of the whole grab, no stale columns, nothing shifted";
}

// Saving onto a symbolic link: after the overwrite prompt the link is still
// a link, and the file it leads to (in another folder) is the new JPEG.
TEST_F(SaveAsEndToEnd, SavingOntoALinkWritesThroughToTheFileItLeadsTo) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    fs::create_directories(scratch.Path() / "real");
    const fs::path target = scratch.Path() / "real" / "kept.jpg";
    std::ofstream(target) << "the old file";
    fs::create_symlink(target, Out("link.jpg"));
    ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
    TypeNameAndPressEnter(Out("link.jpg"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 2)) << "no overwrite prompt";
    Xdotool({"key", "alt+y"});
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(target, "the old file");
    EXPECT_TRUE(fs::is_symlink(Out("link.jpg"))) << "the link was replaced by a file";
    EXPECT_EQ(fs::read_symlink(Out("link.jpg")), target);
    const auto jpeg = Decode("djpeg", target);
    ASSERT_TRUE(jpeg) << "the link's target is not the new JPEG";
    EXPECT_EQ(FileBytes(target).substr(0, 2), "\xFF\xD8");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path() / "real"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.jpg"}) << "nothing left beside the target";
}

// Started under a file-size limit far below a grab's JPEG (as "ulimit -f"
// would), with SIGXFSZ at its default: the save fails with a message, the
// program goes on, and the old file stays with nothing beside it.
class SaveAsUnderAFileSizeLimit : public SaveAsEndToEnd {
protected:
    std::vector<std::string> Command() const override { return {"prlimit", "--fsize=16384", program}; }
};

TEST_F(SaveAsUnderAFileSizeLimit, ASaveTooLargeForTheLimitSaysSoAndKeepsTheOldFile) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    std::ofstream(Out("shot.jpg")) << "the old file";
    ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
    TypeNameAndPressEnter(Out("shot.jpg"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 2)) << "no overwrite prompt";
    Xdotool({"key", "alt+y"});
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 2, 15000)) << "no message: the program may have died of SIGXFSZ";
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1));
    EXPECT_EQ(FileBytes(Out("shot.jpg")), "the old file");
    EXPECT_EQ(Listing(scratch.Path() / "out"), " shot.jpg") << "no temporary file left";
    // Still running and answering: a second grab goes through.
    ASSERT_NO_FATAL_FAILURE(Grab());
    EXPECT_EQ(VisibleWindows(kMainWindowName).size(), 1u);
}

TEST_F(SaveAsEndToEnd, SavesAPngByCtrlSThatIsTheViewPixelForPixel) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    Screenshot view;
    ASSERT_TRUE(SettledScreenshot(view));

    ActivateWindow(mainWindow);
    Xdotool({"key", "ctrl+s"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheDialog("Ctrl+S did not open the dialog"));
    TypeNameAndPressEnter(Out("shot.png"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(Out("shot.png"));
    EXPECT_EQ(FileBytes(Out("shot.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto png = Decode("convert", Out("shot.png"));
    ASSERT_TRUE(png) << "ImageMagick does not read the PNG; the folder holds" << Listing(scratch.Path() / "out");
    ASSERT_EQ(png->width, view.width);
    ASSERT_EQ(png->height, view.height);
    const Alignment aligned = Align(*png, view);
    EXPECT_EQ(aligned.differing, 0) << "the PNG is the view pixel for pixel";
    EXPECT_EQ(png->At(0, 0), view.At(ViewX() + aligned.dx, ViewY() + aligned.dy)) << "top-left pixel";
}

// A user who types the name at once after Ctrl+S, before the dialog has the
// focus: every key reaches the dialog in order, none is lost on the main window.
TEST_F(SaveAsEndToEnd, ANameTypedAtOnceAfterCtrlSIsSavedUnderThatName) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    ActivateWindow(mainWindow);
    Xdotool({"key", "ctrl+s"});
    TypeNameAndPressEnter(Out("typed-at-once.png"));
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0)) << "the dialog stayed open; the folder holds"
                                                    << Listing(scratch.Path() / "out");
    WaitUntilWritten(Out("typed-at-once.png"));
    EXPECT_EQ(FileBytes(Out("typed-at-once.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8))
        << "the folder holds" << Listing(scratch.Path() / "out");
}

TEST_F(SaveAsEndToEnd, OtherNamesGetAMessageAndNothingIsWritten) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    for (const bool fromMenu : {false, true}) {
        const std::string name = fromMenu ? "shot.gif" : "shot.tiff";
        if (fromMenu)
            ASSERT_NO_FATAL_FAILURE(OpenFromMenu());
        else
            ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
        TypeNameAndPressEnter(Out(name));
        ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
        // the message box carries the program's title beside the main window
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 2)) << "no message for " << name;
        Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1));
        EXPECT_TRUE(fs::is_empty(scratch.Path() / "out")) << name;
    }
}

TEST_F(SaveAsEndToEnd, ReplacesAnExistingFileOnceTheUserConfirms) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    std::ofstream(Out("shot.jpg")) << "the old file";
    ASSERT_NO_FATAL_FAILURE(OpenFromToolbar());
    TypeNameAndPressEnter(Out("shot.jpg"));
    // the question comes in a box of the dialog's own title
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 2)) << "no overwrite prompt";
    EXPECT_EQ(FileBytes(Out("shot.jpg")), "the old file");
    Xdotool({"key", "alt+y"});
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    WaitUntilWritten(Out("shot.jpg"), "the old file");
    const auto jpeg = Decode("djpeg", Out("shot.jpg"));
    ASSERT_TRUE(jpeg) << "the old file was not replaced by the JPEG";
}

TEST_F(SaveAsEndToEnd, CancelLeavesTheViewUntouchedAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(Grab());
    Screenshot before;
    ASSERT_TRUE(SettledScreenshot(before));
    ASSERT_NO_FATAL_FAILURE(OpenFromMenu());
    Xdotool({"type", "--delay", "10", Out("shot.jpg").string()});
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitForWindowCount("^Save As$", 0));
    // Where the dialog lay, the view paints itself again: the same as before, or the test fails.
    Screenshot after;
    WaitFor([&] { return TakeScreenshot(Work(), after) && ViewShownEquals(before, after); });
    EXPECT_TRUE(ViewShownEquals(before, after));
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "out"));
    EXPECT_EQ(VisibleWindows(kMainWindowName).size(), 1u) << "no message after a cancel";
}

}  // namespace
}  // namespace e2etest
