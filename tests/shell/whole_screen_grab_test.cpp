// The whole-screen grab through the main window: the screen in the view at
// its fixed place, stamped, and the same image in pictureView, originalGrab and sizeMaster.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "capture/stamp_watermark.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class WholeScreenGrabTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // PaintPattern would go on to dereference a null desktop.
        if (HasFatalFailure()) return;
        PaintPattern(*desktop);
    }
};

// Rows of the picture where it differs from the screen pattern.
struct Difference {
    // Both rows stay -1 when no pixel differs, so look at the pixel counts before doing arithmetic
    // with them.
    int32_t firstRow = -1;
    int32_t lastRow = -1;
    int32_t stampPixels = 0;   // changed to exactly the stamp colour
    int32_t changedPixels = 0;
};

// Pixel (x, y) of the picture is held against the pattern at the same x and y, so this suits
// pictures whose top left corner is the desktop's origin. Rows are scanned from the top: the first
// differing row is kept and the last one is overwritten as the scan goes on. Ink in rows 310 to
// 317 gives firstRow 310 and lastRow 317.
Difference CompareWithPattern(const PicturePixels& picture) {
    Difference difference;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t colour = picture.At(x, y);
            if (colour == PatternAt(x, y)) continue;
            ++difference.changedPixels;
            if (colour == tarnvel::kStampColour) ++difference.stampPixels;
            if (difference.firstRow < 0) difference.firstRow = y;
            difference.lastRow = y;
        }
    }
    return difference;
}

TEST_F(WholeScreenGrabTest, ClickOnTheToolbarShowsTheScreenAtItsPlace) {
    testsupport::Click(form->wholeScreenButton);

    const PicturePixels grab = ReadPicture(form->pictureView.Picture());
    EXPECT_EQ(grab.width, 1024);
    EXPECT_EQ(grab.height, 768);
    // The view keeps the grab's size in twips, 15 to a pixel: 1024 * 15 = 15360 and 768 * 15 =
    // 11520.
    EXPECT_EQ(form->View().Grab().width, 15360);
    EXPECT_EQ(form->View().Grab().height, 11520);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600);
    EXPECT_TRUE(form->pictureView.Visible());
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 1024);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 768);
}

// Goes through the menu item rather than the toolbar button, and checks just enough to show that a
// grab of full width arrived and is visible.
TEST_F(WholeScreenGrabTest, MenuItemGrabsTheSameWay) {
    testsupport::ChooseMenu(form->wholeScreenItem);
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()).width, 1024);
    EXPECT_TRUE(form->pictureView.Visible());
}

TEST_F(WholeScreenGrabTest, ViewResetCopyAndSizingMasterHoldTheSameStampedImage) {
    testsupport::Click(form->wholeScreenButton);

    const PicturePixels shown = ReadPicture(form->pictureView.Picture());
    // ReadPicture gives equal, empty results for pictures it cannot read, so without this check
    // the comparisons below could pass with nothing in the boxes.
    ASSERT_EQ(shown.width, 1024);
    EXPECT_EQ(ReadPicture(form->originalGrab.Picture()), shown);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), shown);
    // Picture is what was assigned to the box and Image is what the box renders. Comparing both
    // with the same pixels shows that the stamp is part of the stored picture and not just drawn
    // on top of the view.
    EXPECT_EQ(ReadPicture(form->pictureView.Image()), shown);
    EXPECT_EQ(ReadPicture(form->originalGrab.Image()), shown);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Image()), shown);
    EXPECT_GT(CompareWithPattern(shown).stampPixels, 0);
}

TEST_F(WholeScreenGrabTest, StampIsLightGreyInOneLineAtATenthOfTheHeight) {
    std::vector<double> offsetsBelowTheTenth;
    // The stamp's height is drawn at random for a grab, so several grabs are examined, and the
    // offsets are collected to compare them with one another at the end.
    for (int attempt = 0; attempt < 3; ++attempt) {
        form->GrabWholeScreen();
        const PicturePixels shown = ReadPicture(form->pictureView.Picture());
        const Difference difference = CompareWithPattern(shown);
        // This also guarantees that firstRow and lastRow are real rows before the arithmetic below
        // uses them.
        ASSERT_GT(difference.stampPixels, 20);
        // Anti-aliased glyph edges may blend, but the stamp colour dominates.
        EXPECT_GT(difference.stampPixels * 3, difference.changedPixels);

        // One line of 8-point text: the changed rows span less than 20 pixels.
        EXPECT_LT(difference.lastRow - difference.firstRow, 20);

        // The line starts at CurrentY = pictureView.Height * d / 10 (twips); the first
        // inked row lies within the line's first few pixels below it.
        const double tenthPixels = form->pictureView.Height() / 10.0 / 15.0;
        // Recovers the random digit from the ink. With a box height of 11520 twips a tenth is 76.8
        // pixels, so a first inked row of 310 gives floor(4.04) = 4, and the row lies 310 - 307.2
        // = 2.8 pixels below that tenth.
        const int32_t tenth = static_cast<int32_t>(std::floor(difference.firstRow / tenthPixels));
        ASSERT_GE(tenth, 0);
        ASSERT_LE(tenth, 9);
        EXPECT_LT(difference.firstRow - tenth * tenthPixels, 8.0) << "first stamped row " << difference.firstRow;
        offsetsBelowTheTenth.push_back(difference.firstRow - tenth * tenthPixels);

        // The stamp starts at the left edge: two spaces, then the address.
        int32_t firstColumn = shown.width;
        // Finds the leftmost stamped column over all stamped rows; a row can be left at its first
        // differing pixel. Had nothing differed, firstColumn would still be the picture's width
        // and the upper bound below would fail.
        for (int32_t y = difference.firstRow; y <= difference.lastRow; ++y) {
            for (int32_t x = 0; x < shown.width; ++x) {
                if (shown.At(x, y) != PatternAt(x, y)) {
                    firstColumn = std::min(firstColumn, x);
                    break;
                }
            }
        }
        EXPECT_GT(firstColumn, 2);
        EXPECT_LT(firstColumn, 30);
    }
    // Whatever tenth each grab drew, the glyphs sit the same way below it.
    const auto [lowest, highest] = std::minmax_element(offsetsBelowTheTenth.begin(), offsetsBelowTheTenth.end());
    // A tenth of the height need not be a whole number of pixels, so the offsets may differ by
    // rounding; up to one pixel is accepted.
    EXPECT_LE(*highest - *lowest, 1.0);
}

// The menu item's state, the border style the box has before the grab, and the style expected
// after it.
struct BorderCase {
    bool borderChecked;
    int16_t borderBefore;
    int16_t borderAfter;
};

// The fixture already derives from the test base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second copy of that base.
class BorderTest : public WholeScreenGrabTest, public ::testing::WithParamInterface<BorderCase> {};

// A checked item turns style 0 into 1 and keeps 1. An unchecked item leaves the style alone: 1
// stays 1 and 0 stays 0, so a grab never takes an existing border away.
TEST_P(BorderTest, GrabGivesABorderOnlyWhenTheMenuSaysSo) {
    const BorderCase& border = GetParam();
    form->showBorderItem.SetChecked(border.borderChecked);
    form->pictureView.SetBorderStyle(border.borderBefore);

    testsupport::Click(form->wholeScreenButton);

    EXPECT_EQ(form->pictureView.BorderStyle(), border.borderAfter);
    // AutoSize makes the client area the picture's size, border or not.
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 1024);
}

INSTANTIATE_TEST_SUITE_P(MenuBorder, BorderTest,
                         ::testing::Values(BorderCase{true, 0, 1}, BorderCase{true, 1, 1},
                                           BorderCase{false, 1, 1}, BorderCase{false, 0, 0}));

// Unchecked, Stamp Grabs leaves the grab the screen's own pixels, every one;
// checked again, the stamp is back.
TEST_F(WholeScreenGrabTest, StampGrabsOffLeavesEveryPixelAsTheScreenHasIt) {
    // Choosing the item toggles it, so the test has to start from the checked state for the next
    // line to switch stamping off.
    ASSERT_TRUE(form->stampGrabsItem.Checked());
    testsupport::ChooseMenu(form->stampGrabsItem);
    EXPECT_FALSE(form->stampGrabsItem.Checked());
    // The loop repeats the grab so that a clean result does not hang on one random draw.
    for (int grab = 0; grab < 3; ++grab) {
        testsupport::ChooseMenu(form->wholeScreenItem);
        const PicturePixels shown = ReadPicture(form->pictureView.Picture());
        ASSERT_EQ(shown.width, 1024);
        EXPECT_EQ(CompareWithPattern(shown).changedPixels, 0) << "grab " << grab;
        EXPECT_EQ(ReadPicture(form->originalGrab.Picture()), shown);
    }

    testsupport::ChooseMenu(form->stampGrabsItem);
    EXPECT_TRUE(form->stampGrabsItem.Checked());
    testsupport::ChooseMenu(form->wholeScreenItem);
    EXPECT_GT(CompareWithPattern(ReadPicture(form->pictureView.Picture())).stampPixels, 0);
}

TEST_F(WholeScreenGrabTest, EachGrabReplacesTheLastOne) {
    form->GrabWholeScreen();
    // The second screen is one flat colour that differs from the pattern at both corners checked
    // below, so a box still holding the first grab is found out.
    desktop->Fill(gdi::RGB(0x10, 0x20, 0x30));
    form->GrabWholeScreen();

    for (const runtime::PictureBox* box : {&form->pictureView, &form->originalGrab, &form->sizeMaster}) {
        const PicturePixels held = ReadPicture(box->Picture());
        ASSERT_EQ(held.width, 1024) << box->Name();
        // The corners lie outside the stamp: its ink begins more than two columns in, and its line
        // starts no lower than nine tenths of the height and spans less than 20 rows, so it ends
        // well above row 767.
        EXPECT_EQ(held.At(1023, 767), gdi::RGB(0x10, 0x20, 0x30)) << box->Name();
        EXPECT_EQ(held.At(0, 0), gdi::RGB(0x10, 0x20, 0x30)) << box->Name();
    }
}

// The lines of standard error that are ours, not the toolkit's notes.
std::string OurLines(const std::string& text) {
    std::string ours;
    std::size_t start = 0;
    while (start < text.size()) {
        // For a last line without a newline, find returns npos and min turns that into the text's
        // size. start then moves past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // Nine is the length of the prefix with its trailing space. A line kept here ends in a
        // newline even if the input's last line had none.
        if (text.compare(start, 9, "tarnvel: ") == 0) ours += text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return ours;
}

// A desktop that does not let us read the screen: the user is told once, with
// the desktop's reason, and the view keeps the grab it had; the terminal gets
// the same in one line.
TEST_F(WholeScreenGrabTest, ARefusedReadIsToldOnceWithItsReasonAndTheViewStaysAsItWas) {
    // A good grab comes first so that there is a picture, a position and a width for the refused
    // grab to leave unchanged.
    testsupport::Click(form->wholeScreenButton);
    const PicturePixels before = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(before.width, 1024);
    const float left = form->pictureView.Left(), width = form->pictureView.Width();

    desktop->RefuseReads("The desktop said no.");
    // The answerer is in place before the refused click and lives to the end of the test, so the
    // final count covers the later, successful grab as well.
    testsupport::MessageBoxAnswerer messages;
    testing::internal::CaptureStderr();
    testsupport::Click(form->wholeScreenButton);
    testsupport::ProcessEvents();
    const std::string standardError = OurLines(testing::internal::GetCapturedStderr());
    // Passing no reason lifts the refusal. It happens before the assertions, so an early return
    // cannot leave the desktop refusing reads in later tests.
    desktop->RefuseReads(std::nullopt);

    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().front().text,
              "This desktop does not let Tarnvel read the screen.\n\nThe desktop said no.");
    EXPECT_EQ(messages.Messages().front().icon, runtime::MsgExclamation);
    // The message box has a blank line between the sentence and the reason; the terminal version
    // has a space there, so that it stays on one line.
    EXPECT_EQ(standardError, "tarnvel: This desktop does not let Tarnvel read the screen. The desktop said no.\n");
    for (const runtime::PictureBox* box : {&form->pictureView, &form->originalGrab, &form->sizeMaster}) {
        EXPECT_EQ(ReadPicture(box->Picture()), before) << box->Name();
    }
    EXPECT_FLOAT_EQ(form->pictureView.Left(), left);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width);

    // The next grab, on a desktop that lets us, is not told the old refusal.
    testsupport::Click(form->wholeScreenButton);
    testsupport::ProcessEvents();
    // Still one message in total: the successful grab added none.
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(WholeScreenGrabTest, RepeatedGrabsLeakNothing) {
    form->GrabWholeScreen();
    testsupport::ProcessEvents();
    // The baseline is taken after one grab, because the first grab fills boxes that were empty.
    // From then on a grab replaces pictures, so five more must leave the counts as they were.
    const gdi::LiveObjects afterOne = gdi::CountLiveObjects();
    const int32_t picturesAfterOne = ole::CountLivePictures();

    for (int grab = 0; grab < 5; ++grab) form->GrabWholeScreen();
    testsupport::ProcessEvents();

    const gdi::LiveObjects afterSix = gdi::CountLiveObjects();
    EXPECT_EQ(afterSix.deviceContexts, afterOne.deviceContexts);
    EXPECT_EQ(afterSix.bitmaps, afterOne.bitmaps);
    EXPECT_EQ(afterSix.palettes, afterOne.palettes);
    // Equal counts alone would hide pictures left over by the very first grab, so the baseline
    // itself is bounded below as well.
    EXPECT_EQ(ole::CountLivePictures(), picturesAfterOne);
    // The three boxes hold one picture each.
    EXPECT_LE(picturesAfterOne, 3 + 1);
}

TEST_F(WholeScreenGrabTest, ActiveWindowCaptureCopiesTheForegroundWindowWithItsFrame) {
    // The right and bottom edges are exclusive: the window is 300 - 100 = 200 by 200 - 50 = 150
    // pixels, and its last pixel, (199, 149), is the screen's (299, 199).
    const display::RECT outer{100, 50, 300, 200};
    const display::RECT client{104, 70, 296, 196};
    const display::HWND window = desktop->RegisterWindow(outer, client);
    desktop->SetForeground(window);

    const PicturePixels captured = ReadPicture(form->CaptureActiveWindow());
    // The picture is already in memory, so the window can go before the assertions; a failing
    // ASSERT would otherwise return with it still registered.
    desktop->UnregisterWindow(window);

    ASSERT_EQ(captured.width, 200);
    ASSERT_EQ(captured.height, 150);
    EXPECT_EQ(captured.At(0, 0), PatternAt(100, 50));
    EXPECT_EQ(captured.At(199, 149), PatternAt(299, 199));
    EXPECT_FALSE(form->pictureView.Visible()) << "no capture method touches the view";
}

TEST_F(WholeScreenGrabTest, FormCapturesCopyTheWholeWindowOrItsClientArea) {
    // Moves the form away from the desktop's corner, to (200, 150) in pixels at 15 twips each, so
    // that a capture which ignored the window's position would show the wrong part of the pattern.
    form->Move(3000, 2250);
    testsupport::ProcessEvents();
    const display::HWND window = form->hWnd();
    const display::TestWindow* registered = desktop->Window(window);
    ASSERT_NE(registered, nullptr);

    const PicturePixels whole = ReadPicture(form->CaptureForm(*form));
    const display::RECT outer = registered->windowRect;
    // Width is in twips and the picture in pixels, hence the division by 15, rounded to the
    // nearest pixel.
    EXPECT_EQ(whole.width, static_cast<int32_t>(std::lround(form->Width() / 15)));
    EXPECT_EQ(whole.height, static_cast<int32_t>(std::lround(form->Height() / 15)));
    // The corner checks index with width - 1, which must not be negative.
    ASSERT_GT(whole.width, 0);
    EXPECT_EQ(whole.At(0, 0), PatternAt(outer.left, outer.top));
    EXPECT_EQ(whole.At(whole.width - 1, whole.height - 1),
              PatternAt(outer.left + whole.width - 1, outer.top + whole.height - 1));

    const PicturePixels client = ReadPicture(form->CaptureClient(*form));
    // The client rectangle is in screen coordinates like the outer one, so it can be passed
    // straight to the pattern.
    const display::RECT inner = registered->clientRect;
    EXPECT_EQ(client.width, static_cast<int32_t>(std::lround(form->ScaleWidth() / 15)));
    EXPECT_EQ(client.height, static_cast<int32_t>(std::lround(form->ScaleHeight() / 15)));
    ASSERT_GT(client.width, 0);
    EXPECT_EQ(client.At(0, 0), PatternAt(inner.left, inner.top));
    EXPECT_EQ(client.At(client.width - 1, client.height - 1),
              PatternAt(inner.left + client.width - 1, inner.top + client.height - 1));
    EXPECT_FALSE(form->pictureView.Visible()) << "no capture method touches the view";
}

}  // namespace
}  // namespace shelltest
