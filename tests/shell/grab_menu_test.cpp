// The Grab menu's own items and Zoom ▸ Custom through the main window on the
// test desktop: Defined Size typed into its dialog and checked against the
// desktop, the delay's countdown and its cancelling, the choices kept across
// a restart, and the custom zoom as a share of the grab's own pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/stamp_watermark.h"
#include "runtime/settings.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// The settings of these tests go to a folder of their own, gone afterwards:
// a delay kept by one test must not slow every grab of the tests after it.
class OwnSettings {
public:
    OwnSettings() : folder_(fs::temp_directory_path() / ("tarnvel-grab-menu-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        if (previous) previous_ = previous;
        hadPrevious_ = previous != nullptr;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        runtime::ForgetSettingsFiles();
    }
    ~OwnSettings() {
        if (hadPrevious_) {
            setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        runtime::ForgetSettingsFiles();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};

class GrabMenuTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        PaintPattern(*desktop);
    }

    // Whether a loaded form has this caption (the countdown).
    static bool FormShown(const std::string& caption) {
        for (runtime::Form* loaded : runtime::LoadedForms())
            if (loaded->Caption() == caption && loaded->Visible()) return true;
        return false;
    }

    // Handles events until the condition holds; false if it did not within the limit.
    template <class Condition>
    static bool EventsUntil(Condition condition, int limitMs = 5000) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > limitMs) return false;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    OwnSettings settings;
};

// The grab holds the pattern of the screen at the area, apart from the stamp.
void ExpectPatternAt(const PicturePixels& grab, int32_t left, int32_t top) {
    int64_t matching = 0, other = 0;
    for (int32_t y = 0; y < grab.height; ++y) {
        for (int32_t x = 0; x < grab.width; ++x) {
            const uint32_t colour = grab.At(x, y);
            if (colour == PatternAt(left + x, top + y)) {
                ++matching;
            } else if (colour != tarnvel::kStampColour) {
                ++other;
            }
        }
    }
    EXPECT_GT(matching, int64_t(grab.width) * grab.height * 9 / 10);
    // Anti-aliased glyph edges blend with the screen; little else may differ.
    EXPECT_LT(other, int64_t(grab.width) * grab.height / 20);
}

TEST_F(GrabMenuTest, DefinedSizeGrabsTheTypedAreaPrefilledWithTheLastArea) {
    {
        testsupport::NumberDialogAnswerer answerer({"300", "200", "100", "50"});
        testsupport::ChooseMenu(form->definedSizeItem);
        ASSERT_EQ(answerer.Opened().size(), 1u);
        // Before any grab: the whole desktop, Width, Height, Left, Top.
        EXPECT_EQ(answerer.Opened()[0], (std::vector<int32_t>{1024, 768, 0, 0}));
    }
    const PicturePixels grab = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(grab.width, 300);
    ASSERT_EQ(grab.height, 200);
    ExpectPatternAt(grab, 100, 50);

    // The next one opens with the area just grabbed; Escape grabs nothing.
    testsupport::NumberDialogAnswerer cancel({});
    testsupport::ChooseMenu(form->definedSizeItem);
    ASSERT_EQ(cancel.Opened().size(), 1u);
    EXPECT_EQ(cancel.Opened()[0], (std::vector<int32_t>{300, 200, 100, 50}));
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), grab);
}

TEST_F(GrabMenuTest, DefinedSizeOffTheDesktopIsRefusedWithAMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;  // width, height, left, top
    };
    const Case cases[] = {
        {"left of it", {"100", "100", "-1", "0"}},
        {"above it", {"100", "100", "0", "-5"}},
        {"past its right edge", {"100", "100", "925", "0"}},
        {"past its bottom edge", {"10", "769", "0", "0"}},
        {"wider than it", {"1025", "10", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::MessageBoxAnswerer messages;
        testsupport::NumberDialogAnswerer answerer(c.typed);
        testsupport::ChooseMenu(form->definedSizeItem);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_NE(messages.Messages()[0].text.find("not wholly on the desktop"), std::string::npos)
            << messages.Messages()[0].text;
        EXPECT_NE(messages.Messages()[0].text.find("1024 x 768"), std::string::npos);
        EXPECT_FALSE(form->pictureView.Visible()) << "nothing was grabbed";
    }
    // The area at the very edge is on it.
    testsupport::MessageBoxAnswerer none;
    testsupport::NumberDialogAnswerer edge({"100", "100", "924", "668"});
    testsupport::ChooseMenu(form->definedSizeItem);
    EXPECT_TRUE(none.Messages().empty());
    ExpectPatternAt(ReadPicture(form->pictureView.Picture()), 924, 668);
}

TEST_F(GrabMenuTest, TheDelayCountsDownThenGrabsAndEscapeGivesUp) {
    testsupport::ChooseMenu(form->delay1Item);
    EXPECT_TRUE(form->delay1Item.Checked());
    EXPECT_FALSE(form->delayNoneItem.Checked());

    testsupport::Click(form->wholeScreenButton);
    EXPECT_FALSE(form->pictureView.Visible()) << "grabbed before the delay";
    EXPECT_TRUE(FormShown("Tarnvel countdown"));
    ASSERT_TRUE(EventsUntil([&] { return form->pictureView.Visible(); }));
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()).width, 1024);
    EXPECT_TRUE(EventsUntil([] { return !FormShown("Tarnvel countdown"); }));

    // Escape in the main window gives up: the countdown goes, and the view
    // keeps what it had when the second has long passed.
    testsupport::Click(form->clearIcon);
    ASSERT_FALSE(form->pictureView.Visible());
    testsupport::Click(form->wholeScreenButton);
    ASSERT_TRUE(FormShown("Tarnvel countdown"));
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("MainWindow") && widget->isVisible()) window = widget;
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    testsupport::ProcessEvents();
    EXPECT_FALSE(FormShown("Tarnvel countdown"));
    QTest::qWait(1500);  // no event to wait for: what is checked is that none came
    EXPECT_FALSE(form->pictureView.Visible());

    // Closing the window gives the countdown up too: no form is left to keep the program running.
    testsupport::Click(form->wholeScreenButton);
    ASSERT_TRUE(FormShown("Tarnvel countdown"));
    form->Unload();
    testsupport::ProcessEvents();
    EXPECT_TRUE(runtime::LoadedForms().empty());
}

TEST_F(GrabMenuTest, TheChoicesAreKeptAcrossARestart) {
    EXPECT_TRUE(form->delayNoneItem.Checked());
    EXPECT_FALSE(form->hideTarnvelItem.Checked());
    EXPECT_FALSE(form->includePointerItem.Checked());
    testsupport::ChooseMenu(form->delay5Item);
    testsupport::ChooseMenu(form->hideTarnvelItem);
    EXPECT_TRUE(form->hideTarnvelItem.Checked());

    form->Unload();
    form.reset();
    testsupport::ProcessEvents();
    form = std::make_unique<tarnvel::MainWindow>();
    form->Load();
    form->Show();
    testsupport::ProcessEvents();
    EXPECT_TRUE(form->delay5Item.Checked());
    for (runtime::MenuItem* other : {&form->delayNoneItem, &form->delay1Item, &form->delay2Item, &form->delay3Item,
                                     &form->delay10Item})
        EXPECT_FALSE(other->Checked()) << other->Name();
    EXPECT_TRUE(form->hideTarnvelItem.Checked());
    // The test desktop gives no pointer picture: the item says so by being greyed.
    EXPECT_FALSE(form->includePointerItem.Enabled());
    EXPECT_NE(form->includePointerItem.ToolTipText().find("does not give programs"), std::string::npos);

    testsupport::ChooseMenu(form->hideTarnvelItem);
    testsupport::ChooseMenu(form->delayNoneItem);
}

TEST_F(GrabMenuTest, CustomZoomIsAShareOfTheGrabsOwnPixels) {
    testsupport::Click(form->wholeScreenButton);
    ASSERT_EQ(ReadPicture(form->pictureView.Picture()).width, 1024);
    // At 100 one picture pixel is one screen pixel: the grab itself.
    {
        testsupport::NumberDialogAnswerer answerer({"100"});
        testsupport::ChooseMenu(form->zoomCustomItem);
        ASSERT_EQ(answerer.Opened().size(), 1u);
        EXPECT_EQ(answerer.Opened()[0], (std::vector<int32_t>{100}));
    }
    EXPECT_EQ(ReadPicture(form->pictureView.Image()), ReadPicture(form->originalGrab.Picture()));
    struct Case {
        const char* percent;
        int32_t width, height;
    };
    // 1024 x 768 at each share, halves rounded up, never below a pixel.
    const Case cases[] = {{"50", 512, 384}, {"33", 338, 253}, {"1", 10, 8}, {"150", 1536, 1152}, {"100", 1024, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        testsupport::NumberDialogAnswerer answerer({c.percent});
        testsupport::ChooseMenu(form->zoomCustomItem);
        ASSERT_EQ(answerer.Opened().size(), 1u);
        EXPECT_EQ(form->pictureView.ClientWidthPixels(), c.width);
        EXPECT_EQ(form->pictureView.ClientHeightPixels(), c.height);
    }
    // A quarter turn: the share is of the turned grab, 768 x 1024.
    testsupport::ChooseMenu(form->rotate90Item);
    {
        testsupport::NumberDialogAnswerer answerer({"25"});
        testsupport::ChooseMenu(form->zoomCustomItem);
    }
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 192);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 256);
    testsupport::ChooseMenu(form->rotate270Item);

    // It opens at what the view shows, and Escape leaves the view alone.
    {
        testsupport::NumberDialogAnswerer half({"50"});
        testsupport::ChooseMenu(form->zoomCustomItem);
    }
    testsupport::NumberDialogAnswerer cancel({});
    testsupport::ChooseMenu(form->zoomCustomItem);
    ASSERT_EQ(cancel.Opened().size(), 1u);
    EXPECT_EQ(cancel.Opened()[0], (std::vector<int32_t>{50}));
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 512);
}

}  // namespace
}  // namespace shelltest
