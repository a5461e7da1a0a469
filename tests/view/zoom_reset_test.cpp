// The Zoom items and Reset, through the main window's menu.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reference_resample.h"
#include "runtime/app.h"
#include "view/size_limit.h"
#include "view/zoom.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

// Checks the zoom factors, then drives the Zoom items and Reset through the real menu and reads
// the resulting pictures back. A typical test puts a generated picture in with LoadGrab, picks
// items by name with Choose, and compares pictureView with sizeMaster, the picture the next step
// starts from. originalGrab stays as it was loaded, and Reset returns to it. Steps that are too
// large, or that run out of memory, must show one message and leave the pictures and the size as
// they were.
TEST(ZoomFactor, TheFiveItems) {
    EXPECT_DOUBLE_EQ(tarnvel::ZoomFactor(50, false), 0.5);
    EXPECT_DOUBLE_EQ(tarnvel::ZoomFactor(25, false), 0.75);
    EXPECT_DOUBLE_EQ(tarnvel::ZoomFactor(25, true), 1.25);
    EXPECT_DOUBLE_EQ(tarnvel::ZoomFactor(50, true), 1.5);
    EXPECT_DOUBLE_EQ(tarnvel::ZoomFactor(100, true), 2);
}

class ZoomTest : public ViewTest {
protected:
    // Looks the item up by its name in the Image menu and chooses it as a user would. The ASSERT
    // leaves only this helper, so after an unknown name the calling test goes on with a failure
    // recorded.
    void Choose(const std::string& name) {
        runtime::MenuItem* item = form->imageMenu.Find(name);
        ASSERT_NE(item, nullptr) << name;
        testsupport::ChooseMenu(*item);
    }
};

// The factor must scale the picture, not the control's outer box. A 40 pixel picture has a 42
// pixel outer width with its border; doubling that would give 84 outside and 82 inside, instead of
// the 80 expected here.
TEST_F(ZoomTest, TheFactorAppliesToThePicturesOwnSizeAndTheBorderGoesRoundIt) {
    LoadGrab(MakePixels(40, 30, PatternColour));
    // "100%": the picture 80 x 60 pixels, pictureView's outer size that and its border.
    Choose("zoom100Item");
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 80);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 60);
    // One border pixel on each side: 80 + 2 = 82 pixels, or 1230 twips.
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 82 * kTwipsPerPixel);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), 62 * kTwipsPerPixel);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 240) << "the image grows to the right and down";
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 600);

    // Back to 40 x 30 first, because zooms compound and the next "100%" would otherwise give 160 x
    // 120.
    Choose("resetItem");
    Choose("showBorderItem");  // pictureView without a border: its client is the whole outer size
    Choose("zoom100Item");
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 80);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 60);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 80 * kTwipsPerPixel);
}

// One run of menu choices on a 200 x 150 picture, with the size it must end at.
struct ZoomSequence {
    const char* name;
    std::vector<std::string> items;
    int32_t width, height;  // the picture after the last step, pixels
};

// Lets GoogleTest print the case by its name when a check fails.
std::ostream& operator<<(std::ostream& out, const ZoomSequence& sequence) { return out << sequence.name; }

// ZoomTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ZoomSequenceTest : public ZoomTest, public ::testing::WithParamInterface<ZoomSequence> {};

// Rounding happens at every step, not once at the end. "-25%" then "25%" goes from 200 x 150 to
// 150 x 113 (112.5 rounded up), then to 188 x 141 (187.5 and 141.25 rounded), so the original size
// does not come back.
TEST_P(ZoomSequenceTest, StepsCompoundOnThePicturesOwnSize) {
    LoadGrab(MakePixels(200, 150, PatternColour));
    for (const std::string& item : GetParam().items) Choose(item);
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), GetParam().width);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), GetParam().height);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), (GetParam().width + 2) * kTwipsPerPixel) << "the border round it";
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), ReadPicture(form->pictureView.Picture())) << "re-based on each step";
    // 200 pixels at 15 twips each. A proportional stretch takes its ratio from this size, so it
    // has to keep describing the grab and not the zoomed picture.
    EXPECT_EQ(View().Grab().width, 3000) << "zoom leaves the grab size alone";
}

// Each step from the size the last one left, halves rounded up: 225 x 1.5 is 337.5, so 338.
INSTANTIATE_TEST_SUITE_P(Sequences, ZoomSequenceTest,
                         ::testing::Values(ZoomSequence{"FiftyTwice", {"zoom50Item", "zoom50Item"}, 450, 338},
                                           ZoomSequence{"ShrinkThenGrowByAQuarter", {"zoomMinus25Item", "zoom25Item"}, 188, 141},
                                           ZoomSequence{"HalveThenDouble", {"zoomMinus50Item", "zoom100Item"}, 200, 150}));

// PatternColour's green alternates between 40 and 200 from pixel to pixel. Halving blends
// neighbours towards their mean of 120, and doubling cannot separate them again, so a mid-range
// green shows that the second step worked from the shrunken picture and not from the grab.
TEST_F(ZoomTest, HalvingThenDoublingGivesTheSizeBackButNotTheDetail) {
    LoadGrab(MakePixels(200, 150, PatternColour));
    const Pixels original = ReadPicture(form->pictureView.Picture());
    Choose("zoomMinus50Item");
    Choose("zoom100Item");
    const Pixels after = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(after.width, original.width);
    ASSERT_EQ(after.height, original.height);
    // The one-pixel checker in green is averaged away by the shrink.
    int32_t checkerLost = 0;
    // Ten pixels are left out on each side, so edge handling does not count. The rest is 180 x 130
    // = 23400 pixels, of which more than 21060 must have lost the checker.
    for (int32_t y = 10; y < 140; ++y)
        for (int32_t x = 10; x < 190; ++x) {
            const int32_t green = int32_t((after.At(x, y) >> 8) & 0xFF);
            if (green > 80 && green < 160) ++checkerLost;
        }
    EXPECT_GT(checkerLost, 180 * 130 * 9 / 10);
}

struct ResampleCase {
    const char* item;
    int32_t width, height;  // pictureView's client after the step
};

std::ostream& operator<<(std::ostream& out, const ResampleCase& c) { return out << c.item; }

class ZoomPixelsTest : public ZoomTest, public ::testing::WithParamInterface<ResampleCase> {};

// Compares one step, pixel by pixel, with an independently computed resampling. The size is
// asserted first because the reference is built at whatever size the zoom produced, and a wrong
// size could otherwise match itself.
TEST_P(ZoomPixelsTest, MatchTheReferenceResampling) {
    const Pixels source = MakePixels(40, 30, PatternColour);
    LoadGrab(source);
    Choose(GetParam().item);
    const Pixels zoomed = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(zoomed.width, GetParam().width);
    ASSERT_EQ(zoomed.height, GetParam().height);
    const Pixels expected = ReferenceResample(source, zoomed.width, zoomed.height);
    int32_t largest = 0;
    for (int32_t y = 0; y < zoomed.height; ++y)
        for (int32_t x = 0; x < zoomed.width; ++x)
            largest = std::max(largest, LargestChannelDifference(zoomed.At(x, y), expected.At(x, y)));
    // Up to 2 levels of difference per colour channel are accepted; one pixel further off fails
    // the case.
    EXPECT_LE(largest, 2);
}

// The 40 x 30 picture: "-25%" makes 30 x 22.5, and the half rounds up.
INSTANTIATE_TEST_SUITE_P(Steps, ZoomPixelsTest,
                         ::testing::Values(ResampleCase{"zoom50Item", 60, 45}, ResampleCase{"zoomMinus50Item", 20, 15},
                                           ResampleCase{"zoomMinus25Item", 30, 23}, ResampleCase{"zoom100Item", 80, 60}));

// With halves rounded up the sizes run 20 x 15, 10 x 8, 5 x 4, 3 x 2, 2 x 1, 1 x 1. The sixth step
// reaches one pixel, and the last two must stay there instead of falling to zero, which would
// leave nothing to enlarge.
TEST_F(ZoomTest, RepeatedHalvingStopsAtOnePixel) {
    LoadGrab(MakePixels(40, 30, PatternColour));
    for (int step = 0; step < 8; ++step) Choose("zoomMinus50Item");
    ASSERT_TRUE(form->pictureView.Picture()) << "the image is never lost";
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 1);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 1);
    ASSERT_TRUE(form->sizeMaster.Picture());
    Choose("zoom100Item");
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 2) << "the one pixel doubled";
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 2);
}

// Expects exactly one message. The count is asserted before the first entry is read, since
// indexing an empty list would be undefined behaviour.
void ExpectTooLargeMessage(const testsupport::MessageBoxAnswerer& answerer) {
    ASSERT_EQ(answerer.Messages().size(), 1u);
    EXPECT_EQ(answerer.Messages()[0].text, "The image cannot be made that large.");
    EXPECT_EQ(answerer.Messages()[0].caption, runtime::App().Title());
    EXPECT_EQ(answerer.Messages()[0].icon, runtime::MsgExclamation);
}

TEST_F(ZoomTest, AZoomPastTheLargestSideSaysSoAndKeepsTheImage) {
    LoadGrab(MakePixels(9000, 40, PatternColour));
    Choose("zoom50Item");  // 13500 pixels: still fits
    ASSERT_EQ(form->pictureView.ClientWidthPixels(), 13500);
    const Pixels picture = ReadPicture(form->pictureView.Picture());
    const float width = form->pictureView.Width(), height = form->pictureView.Height();

    testsupport::MessageBoxAnswerer answerer;
    Choose("zoom50Item");  // 20250 pixels
    ExpectTooLargeMessage(answerer);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), height);
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), picture);
    // Checks what the control has drawn as well as the picture it holds, since a refused step
    // could disturb one without the other.
    EXPECT_EQ(ReadSurface(form->pictureView), picture);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), picture);
}

// During a drag only the box changes size, and a move past the limit leaves it at the last
// accepted width. The release then reports the refusal and restores the width from before the
// press, dropping the accepted part of the drag too.
TEST_F(ZoomTest, AStretchPastTheLargestSideSaysSoAtTheReleaseAndUndoesTheDrag) {
    LoadGrab(MakePixels(9000, 40, PatternColour));
    Choose("zoom50Item");
    const Pixels picture = ReadPicture(form->pictureView.Picture());
    const float width = form->pictureView.Width();
    // Bring the right edge into the window.
    form->pictureView.SetLeft(3000 - width);
    const float y = form->pictureView.Top() + 30;
    // The right edge now stands at 3000, so 3060 is 60 twips into the right band. The pointer
    // check below confirms that the press will start a horizontal stretch.
    testsupport::MoveOnForm(*form, 3060, y);
    ASSERT_EQ(form->MousePointer(), 9);

    testsupport::MessageBoxAnswerer answerer;
    testsupport::PressOnForm(*form, 3060, y);
    testsupport::MoveOnForm(*form, 3060 + 1500, y);
    // The new width is x - Left = 4560 - (3000 - width), which is width + 1560.
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width + 1560) << "still within the largest side";
    // This asks for 45060 twips more than the starting 13502 pixels with border, about 16506
    // pixels in all.
    testsupport::MoveOnForm(*form, 3060 + 3000 * kTwipsPerPixel, y);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width + 1560) << "refused: the box keeps its size";
    EXPECT_TRUE(answerer.Messages().empty()) << "no message while the button is held";
    testsupport::ReleaseOnForm(*form, 3060 + 3000 * kTwipsPerPixel, y);

    ExpectTooLargeMessage(answerer);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width) << "back to its size before the drag";
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), picture);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), picture);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address space in use now, bytes.
rlim_t AddressSpaceInUse() {
    // Stays 0 when the file cannot be opened or parsed. The first number in statm is the total
    // virtual size in pages, the quantity RLIMIT_AS restricts.
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Makes the allocation itself fail at a size that is within the largest side, and expects the same
// message and the same untouched state as for a size that is too large.
TEST_F(ZoomTest, MemoryRunningOutKeepsTheImage) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
    LoadGrab(MakePixels(2000, 1500, PatternColour));
    const Pixels picture = ReadPicture(form->pictureView.Picture());
    const float width = form->pictureView.Width(), height = form->pictureView.Height();

    testsupport::MessageBoxAnswerer answerer;
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &previous), 0);
    // Room for the message box, not for a surface of 4000 x 3000 pixels (48 MB).
    rlimit limited = previous;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The headroom
    // is 24 MiB, about half of the 4000 x 3000 x 4 bytes the doubled picture needs.
    limited.rlim_cur = AddressSpaceInUse() + (24u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    Choose("zoom100Item");
    // Restored straight after the step, because the limit covers the whole process and the checks
    // below need memory for full copies of the pictures.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &previous), 0);

    ExpectTooLargeMessage(answerer);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), height);
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), picture);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), picture);
}

// The zooms lead from 100 x 60 to 150 x 90 and then 113 x 68, and the drag stretches the box to
// 3000 twips. Reset must undo all of that but keep the moved position.
TEST_F(ZoomTest, ResetAfterZoomsAndStretchesShowsTheGrabAsTakenWhereTheImageStands) {
    LoadGrab(MakePixels(100, 60, PatternColour));
    const Pixels grab = ReadPicture(form->originalGrab.Picture());
    Choose("zoom50Item");
    Choose("zoomMinus25Item");
    form->pictureView.Move(900, 1200);
    const float y = form->pictureView.Top() + 300;
    // Starts 60 twips right of the image's edge, inside the right band, and ends 3000 twips from
    // its left.
    DragOnBackground(form->pictureView.Left() + form->pictureView.Width() + 60, y, form->pictureView.Left() + 3000, y);
    // Makes sure the picture really differs from the grab; otherwise the checks after Reset would
    // prove nothing.
    ASSERT_NE(ReadPicture(form->pictureView.Picture()), grab);

    Choose("resetItem");
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), grab);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), grab);
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 100);
    EXPECT_FLOAT_EQ(form->pictureView.Left(), 900);
    EXPECT_FLOAT_EQ(form->pictureView.Top(), 1200);
    EXPECT_EQ(ReadPicture(form->originalGrab.Picture()), grab) << "originalGrab changes only on a grab";
}

// Both counts are taken right after a Reset, so they describe the same state and any difference is
// something left behind by the zooms, refused ones included.
TEST_F(ZoomTest, ManyZoomsLeakNothing) {
    LoadGrab(MakePixels(120, 90, PatternColour));
    Choose("resetItem");
    const LiveCounts before = CountLive();
    for (int round = 0; round < 10; ++round) {
        // A round multiplies the size by about 1.4, so ten rounds take the width from 120 to
        // roughly 3600 pixels, well below the limit. No message is expected here, and no answerer
        // is in place.
        for (const char* item : {"zoom100Item", "zoomMinus50Item", "zoom25Item", "zoomMinus25Item", "zoom50Item"}) Choose(item);
    }
    {
        // The block ends the answerer's life before the second count.
        testsupport::MessageBoxAnswerer answerer;
        // From about 3600 pixels the third doubling at the latest is refused, so the remaining
        // steps repeat the failure path.
        for (int step = 0; step < 12; ++step) Choose("zoom100Item");  // runs into the largest side
        EXPECT_FALSE(answerer.Messages().empty());
    }
    Choose("resetItem");
    EXPECT_EQ(CountLive(), before);
}

}  // namespace
}  // namespace viewtest
