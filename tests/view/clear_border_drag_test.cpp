// Clear, the border toggle and dragging the image, through the main window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "printed_pages.h"
#include "runtime/app.h"
#include "save_as_decoded_file.h"
#include "saved_file.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

// Gives each Clear test a temporary directory of its own for the files that Save As writes.
class ClearTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // mkdtemp writes the final name over the six X in place, so it needs a writable string.
        // scratch is set only after that succeeded.
        std::string name = (std::filesystem::temp_directory_path() / "tarnvel-clear-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        scratch = name;
    }
    void TearDown() override {
        ViewTest::TearDown();
        std::error_code ignored;
        // scratch is still empty when SetUp could not make the directory, and then there is
        // nothing to remove. With the error code a failed removal neither throws nor fails the
        // test.
        if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
    }

    std::filesystem::path scratch;
};

// Pixels of the block (left, top, width, height) of the grab that the window's
// client area does not show at the image's place.
int64_t BlockNotShown(const testsupport::ScreenPixels& client, const runtime::PictureBox& pictureView, const Pixels& grab,
                      int32_t left, int32_t top, int32_t width, int32_t height) {
    // The picture's top-left, inside the border.
    const testsupport::PointTwips origin = testsupport::ControlOriginOnForm(pictureView);
    // From twips to client pixels, the fraction cut off: 255 / 15 = 17 at 96 DPI. The block is
    // looked for where the box stands at the time of the call, so the caller may move the box
    // between two calls.
    const int32_t x0 = static_cast<int32_t>(origin.x / kTwipsPerPixel);
    const int32_t y0 = static_cast<int32_t>(origin.y / kTwipsPerPixel);
    // A block reaching past the right or bottom edge counts as missing altogether, 200 x 120 as
    // 24000, which also keeps client.At within the grabbed area on those sides. The cast makes the
    // product 64 bits wide.
    if (x0 + left + width > client.width || y0 + top + height > client.height) return int64_t(width) * height;
    int64_t missing = 0;
    // Each comparison adds 0 or 1, so a result of 0 means that the whole block matches exactly.
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x) missing += client.At(x0 + x, y0 + y) != grab.At(x, y);
    return missing;
}

// Clear empties the view by dropping its picture, shrinking the box to 1 x 1 twips, moving it to
// Left -10 and hiding it. Top, originalGrab and the grab's recorded size must come through
// unchanged, since Reset starts from them.
TEST_F(ClearTest, ClearEmptiesTheViewAndKeepsTheGrabForReset) {
    testsupport::Click(form->wholeScreenButton);
    const Pixels grab = ReadPicture(form->originalGrab.Picture());
    ASSERT_EQ(grab.width, 1024);
    const float top = form->pictureView.Top();

    testsupport::Click(form->clearIcon);
    EXPECT_FALSE(form->pictureView.Picture());
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 1);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), 1);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), -10);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), top);
    EXPECT_FALSE(form->pictureView.Visible());
    EXPECT_EQ(ReadPicture(form->originalGrab.Picture()), grab) << "Clear leaves originalGrab alone";
    // The size is in twips: 1024 pixels * 15 = 15360.
    EXPECT_EQ(View().Grab().width, 15360);
}

// Reset after Clear is Reset as after anything else: the grab in view, and
// what Save writes is what the window shows.
TEST_F(ClearTest, ClearThenResetShowsTheGrabWhereAGrabPutsItAndSaveWritesIt) {
    testsupport::Click(form->wholeScreenButton);
    const Pixels grab = ReadPicture(form->originalGrab.Picture());
    ASSERT_EQ(grab.width, 1024);
    // The screen is read after the pending events have run; before that it could still show the
    // earlier state.
    testsupport::ProcessEvents();
    // Shows that the comparison finds the grab at all. Without this the check after Clear could
    // succeed for the wrong reason, such as a wrong offset.
    ASSERT_EQ(BlockNotShown(testsupport::GrabOnScreen(*form), form->pictureView, grab, 100, 100, 200, 120), 0)
        << "the grab shows before Clear";
    // Dragged away first: Reset after Clear brings it back where a grab puts it.
    form->pictureView.Move(3000, 2000);

    testsupport::Click(form->clearIcon);
    testsupport::ProcessEvents();
    // More than 21600 of the 24000 pixels must differ. Not all of them have to, because a pixel of
    // the grab may happen to have the colour of the blank window.
    EXPECT_GT(BlockNotShown(testsupport::GrabOnScreen(*form), form->pictureView, grab, 100, 100, 200, 120),
              200 * 120 * 9 / 10)
        << "the cleared window is blank";

    testsupport::ChooseMenu(form->resetItem);
    testsupport::ProcessEvents();
    EXPECT_TRUE(form->pictureView.Visible());
    // Left 240 and Top 600 are where a grab puts the box. Neither the 3000, 2000 of the drag nor
    // the -10 of Clear may remain.
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600);
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 1024) << "AutoSize gives the grab's size back";
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), grab);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), grab);
    EXPECT_EQ(BlockNotShown(testsupport::GrabOnScreen(*form), form->pictureView, grab, 100, 100, 200, 120), 0)
        << "the window shows the grab again";

    const std::string path = (scratch / "reset.png").string();
    // Stands ready before the save so that a message box raised by it is recorded; a save that
    // works raises none.
    testsupport::MessageBoxAnswerer answerer;
    ASSERT_TRUE(SaveAsFromTheMenu(*form, path));
    EXPECT_TRUE(answerer.Messages().empty());
    // ImageMagick decodes the file, so the result does not rest on the program's own reading of
    // what it wrote.
    const std::optional<saveastest::DecodedImage> saved = saveastest::Decode(saveastest::Decoder::ImageMagick, path,
                                                                             scratch.string());
    ASSERT_TRUE(saved);
    // The sizes are asserted before the loop, which walks the grab's extent and would read outside
    // a smaller decoded image.
    ASSERT_EQ(saved->width, grab.width);
    ASSERT_EQ(saved->height, grab.height);
    int64_t differing = 0;
    for (int32_t y = 0; y < grab.height; ++y)
        for (int32_t x = 0; x < grab.width; ++x) differing += saved->At(x, y) != grab.At(x, y);
    EXPECT_EQ(differing, 0) << "the file holds the grab the window shows";
}

// After Clear the window shows nothing, and Save and Print say there is
// nothing yet instead of writing the grab Clear put away.
TEST_F(ClearTest, ClearThenSaveOrPrintSaysThereIsNothingAndWritesNothing) {
    // Has no value when there is no folder to look for PDFs in. The messages are checked all the
    // same; just the search for printed pages is left out.
    const std::optional<std::string> pdfFolder = printtest::TestPdfFolder();
    // The job title is unique to this run, so PdfsTitled does not pick up pages printed by other
    // tests.
    const std::string title = printtest::UniqueJobTitle("ClearThenPrint");
    runtime::App().SetTitle(title);
    // Puts the title back in its destructor, so that it also happens when an ASSERT leaves the
    // test early.
    struct TitleBack {
        ~TitleBack() { runtime::App().SetTitle("Tarnvel"); }
    } titleBack;
    testsupport::Click(form->wholeScreenButton);
    // Zooming first means the view has held both the grab and a scaled picture by the time of
    // Clear, and neither may be what Save or Print finds.
    testsupport::ChooseMenu(form->zoomMinus50Item);
    testsupport::Click(form->clearIcon);

    {
        testsupport::MessageBoxAnswerer answerer;
        EXPECT_FALSE(SaveAsFromTheMenu(*form, (scratch / "cleared.png").string())) << "no dialog for an empty view";
        // Asserted, not just expected, because the next line indexes the first message.
        ASSERT_EQ(answerer.Messages().size(), 1u);
        EXPECT_EQ(answerer.Messages()[0].text, "There is no picture to save yet. Grab the screen or an area first.");
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "cleared.png"));

    for (runtime::MenuItem* item : {&form->printItem, &form->printToFitItem}) {
        // A fresh answerer for each item starts its count at zero, so both print commands must
        // give exactly one message of their own.
        testsupport::MessageBoxAnswerer answerer;
        testsupport::ChooseMenu(*item);
        ASSERT_EQ(answerer.Messages().size(), 1u) << item->Name();
        EXPECT_EQ(answerer.Messages()[0].text, "There is no picture to print yet.") << item->Name();
    }
    if (pdfFolder) {
        // Comes before the search: a page still in the queue would not be in the folder yet and
        // would go unnoticed.
        EXPECT_TRUE(printtest::WaitUntilQueueIsEmpty());
        EXPECT_TRUE(printtest::PdfsTitled(*pdfFolder, title).empty()) << "no page";
    }
}

// The five items run one after the other with no Reset between them, so a change made by one would
// also show up in the checks of those after it.
TEST_F(ClearTest, EveryZoomItemOnAClearedViewChangesNothing) {
    testsupport::Click(form->wholeScreenButton);
    testsupport::Click(form->clearIcon);
    // Read after Clear, so the comparison is with what Clear left in sizeMaster, not with the
    // grab.
    const Pixels master = ReadPicture(form->sizeMaster.Picture());
    for (runtime::MenuItem* item :
         {&form->zoomMinus50Item, &form->zoomMinus25Item, &form->zoom25Item, &form->zoom50Item, &form->zoom100Item}) {
        testsupport::ChooseMenu(*item);
        EXPECT_FALSE(form->pictureView.Picture()) << item->Caption();
        EXPECT_FLOAT_EQ(form->pictureView.Width(), 1) << item->Caption();
        EXPECT_FLOAT_EQ(form->pictureView.Height(), 1) << item->Caption();
        EXPECT_FLOAT_EQ(form->pictureView.Left(), -10) << item->Caption();
    }
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), master);
}

// With no grab kept there is nothing to bring back, so the view must stay as it started: empty,
// hidden and at Left -10.
TEST_F(ClearTest, ResetBeforeAnyGrabDoesNothing) {
    testsupport::ChooseMenu(form->resetItem);
    EXPECT_FALSE(form->pictureView.Picture());
    EXPECT_FALSE(form->sizeMaster.Picture());
    EXPECT_FALSE(form->pictureView.Visible());
    EXPECT_FLOAT_EQ(form->pictureView.Left(), -10);
}

using BorderTest = ViewTest;

// The checked state of the menu item decides the border, also for grabs made later. Clear and a
// new grab must not bring the border back by themselves.
TEST_F(BorderTest, TheSettingSurvivesClearAndTheNextGrab) {
    ASSERT_TRUE(form->showBorderItem.Checked());
    testsupport::Click(form->wholeScreenButton);
    const float width = form->pictureView.Width();
    const Pixels picture = ReadPicture(form->pictureView.Picture());

    testsupport::ChooseMenu(form->showBorderItem);
    EXPECT_FALSE(form->showBorderItem.Checked());
    EXPECT_EQ(form->pictureView.BorderStyle(), 0);
    // One pixel of border on each side goes, 30 twips in all: 15390 becomes 15360 for a picture
    // 1024 pixels wide.
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width - 2 * kTwipsPerPixel) << "the box loses its border, not its picture";
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), picture);

    testsupport::Click(form->clearIcon);
    testsupport::Click(form->wholeScreenButton);
    EXPECT_EQ(form->pictureView.BorderStyle(), 0) << "a grab while unchecked shows no border";
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 1024);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 1024 * kTwipsPerPixel);
}

// The item's check mark and the box's border have to change together; after two toggles both are
// back where they began.
TEST_F(BorderTest, TogglingTwiceIsBackToCheckedWithABorder) {
    testsupport::Click(form->wholeScreenButton);
    testsupport::ChooseMenu(form->showBorderItem);
    testsupport::ChooseMenu(form->showBorderItem);
    EXPECT_TRUE(form->showBorderItem.Checked());
    EXPECT_EQ(form->pictureView.BorderStyle(), 1);
}

// The toggle changes the frame around the picture, never the picture: what
// the view holds (and so what is saved or printed) is the grab pixel for
// pixel after any number of toggles, and a flip after a toggle is exact.
TEST_F(BorderTest, TogglingKeepsThePictureAndAFlipAfterwardsIsExact) {
    const Pixels grab = MakePixels(90, 70, PatternColour);
    LoadGrab(grab);
    // Every toggle is compared with these first sizes, not with those of the toggle before, so a
    // small drift adding up would show.
    const float width = form->pictureView.Width(), height = form->pictureView.Height();
    for (int toggles = 1; toggles <= 3; ++toggles) {
        testsupport::ChooseMenu(form->showBorderItem);
        // After toggles 1 and 3 the item is unchecked and the box 30 twips smaller; after toggle 2
        // it has its first size again.
        const float change = form->showBorderItem.Checked() ? 0 : -2 * kTwipsPerPixel;
        EXPECT_FLOAT_EQ(form->pictureView.Width(), width + change) << toggles << " toggles";
        EXPECT_FLOAT_EQ(form->pictureView.Height(), height + change) << toggles << " toggles";
        EXPECT_EQ(form->pictureView.ClientWidthPixels(), 90) << toggles << " toggles";
        EXPECT_EQ(ReadPicture(form->pictureView.Image()), grab) << toggles << " toggles: the surface is the grab";
    }
    ASSERT_FALSE(form->showBorderItem.Checked());

    testsupport::ChooseMenu(form->flipHorizontalItem);
    // Column x of the mirrored picture is column 89 - x of the grab, so column 0 comes from column
    // 89.
    const Pixels mirrored = MakePixels(90, 70, [&](int32_t x, int32_t y) { return grab.At(89 - x, y); });
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), mirrored);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), mirrored);

    // This fourth toggle brings the border back. The horizontal flip thus ran without a border and
    // the vertical one runs with it.
    testsupport::ChooseMenu(form->showBorderItem);
    testsupport::ChooseMenu(form->flipVerticalItem);
    // The two flips together are a half turn: pixel (0, 0) comes from (89, 69). sizeMaster has to
    // follow each flip along with the view.
    const Pixels halfTurned = MakePixels(90, 70, [&](int32_t x, int32_t y) { return grab.At(89 - x, 69 - y); });
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), halfTurned);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), halfTurned);
}

class DragTest : public ViewTest, public ::testing::WithParamInterface<int> {};

// Positions are given in the box's own twips, so they shift with the box as it moves. The drag has
// to bring the grabbed point, (300, 300), back under the pointer after every move.
TEST_P(DragTest, AnyButtonMovesTheImageByThePointersTravel) {
    LoadGrab(MakePixels(100, 60, PatternColour));
    const Pixels picture = ReadPicture(form->pictureView.Picture());
    const int button = GetParam();

    testsupport::Press(form->pictureView, 300, 300, button);
    testsupport::Move(form->pictureView, 300 + 450, 300 + 150);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240 + 450);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600 + 150);
    // The grabbed point stays under the pointer: the same spot in the moved box's terms.
    testsupport::Move(form->pictureView, 300 + 90, 300 - 60);
    // The box already stands at 690, 750, and the pointer at (390, 240) within it is 90 right of
    // and 60 above the grabbed point. That gives 690 + 90 = 780 and 750 - 60 = 690.
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240 + 450 + 90);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600 + 150 - 60);
    // The pointer is over the grabbed point, (300, 300) of the moved box.
    testsupport::Release(form->pictureView, 300, 300, button);

    // After the release, moving over the image moves nothing.
    testsupport::Move(form->pictureView, 600, 600);
    // Were the drag still on, the pointer at (600, 600) would have moved the box by another 300
    // twips both ways.
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240 + 450 + 90);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600 + 150 - 60);
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), picture) << "a drag moves the box only";
}

INSTANTIATE_TEST_SUITE_P(Buttons, DragTest,
                         ::testing::Values(runtime::LeftButton, runtime::RightButton, runtime::MiddleButton));

// The box may leave the window: Left goes to -360 and is not held at 0. A limit there would break
// the way back, which counts from the moved box.
TEST_F(ViewTest, DraggingPastTheWindowsLeftEdgeAndBackRestoresThePlace) {
    LoadGrab(MakePixels(100, 60, PatternColour));
    testsupport::Press(form->pictureView, 150, 150);
    testsupport::Move(form->pictureView, 150 - 600, 150);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240 - 600);
    // 750 in the terms of the box at -360 is 600 right of the grabbed point, so Left is -360 + 600
    // = 240.
    testsupport::Move(form->pictureView, 150 + 600, 150);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600);
    testsupport::Release(form->pictureView, 150, 150);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240);
}

// The tips panel is hidden by the pointer's move alone, with no button pressed, and such a move
// must leave the box where it is.
TEST_F(ViewTest, AnyMoveOverTheImageHidesTheTipsPanel) {
    LoadGrab(MakePixels(100, 60, PatternColour));
    form->tipsPanel.SetVisible(true);
    testsupport::Move(form->pictureView, 300, 300);
    EXPECT_FALSE(form->tipsPanel.Visible());
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240) << "no drag without a press";
}

}  // namespace
}  // namespace viewtest
