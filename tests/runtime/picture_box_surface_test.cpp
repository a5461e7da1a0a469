// The surface through resizes, clears and whole-surface draws: what the box
// shows, what its dc holds and what pictures sharing its pixels keep.

#include <gtest/gtest.h>

#include <memory>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/form.h"
#include "runtime/picture_box.h"
#include "runtime/units.h"
#include "support/gui_test.h"

namespace {

constexpr gdi::COLORREF kWhite = 0x00FFFFFF;
constexpr gdi::COLORREF kBlue = 0x00FF0000;

gdi::COLORREF Pattern(int32_t x, int32_t y) { return gdi::RGB(uint8_t(x * 3 + 1), uint8_t(y * 11 + 2), uint8_t(x ^ y)); }

class SurfaceForm : public runtime::Form {
public:
    SurfaceForm() : Form("SurfaceForm") {
        SetClientSize(9000, 7000);
        box.SetBorderStyle(0);
        box.Move(300, 300, 600, 450);  // 40 x 30 pixels
        box.SetBackColor(kWhite);
        box.SetAutoRedraw(true);
        box.SetScaleMode(runtime::ScalePixels);
    }
    runtime::PictureBox& box = Add<runtime::PictureBox>("box");
};

class PictureBoxSurfaceTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<SurfaceForm>(); }
    void TearDown() override {
        form.reset();
        testsupport::ProcessEvents();
    }
    runtime::PictureBox& Box() { return form->box; }

    // The pattern drawn on the box's own surface, not held as its picture.
    void DrawPattern(int32_t width, int32_t height) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) gdi::SetPixel(Box().hDC(), x, y, Pattern(x, y));
    }
    std::unique_ptr<SurfaceForm> form;
};

// Width then height, with nothing read between: the content stays at the
// top-left and all the new area is BackColor.
TEST_F(PictureBoxSurfaceTest, GrowingInTwoStepsKeepsTheTopLeftAndFillsTheRest) {
    DrawPattern(40, 30);
    Box().SetWidth(900);   // 60 pixels
    Box().SetHeight(750);  // 50 pixels
    ASSERT_EQ(Box().ClientWidthPixels(), 60);
    ASSERT_EQ(Box().ClientHeightPixels(), 50);
    const gdi::HDC dc = Box().hDC();
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            const gdi::COLORREF expected = x < 40 && y < 30 ? Pattern(x, y) : kWhite;
            ASSERT_EQ(gdi::GetPixel(dc, x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(gdi::GetPixel(dc, 60, 0), gdi::CLR_INVALID);
}

// What a smaller step cut off does not come back with a larger one.
TEST_F(PictureBoxSurfaceTest, ShrinkingThenGrowingLeavesTheCutPartBackColor) {
    DrawPattern(40, 30);
    Box().SetWidth(300);   // 20 pixels
    Box().SetHeight(150);  // 10 pixels
    Box().Move(300, 300, 600, 450);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const gdi::COLORREF expected = x < 20 && y < 10 ? Pattern(x, y) : kWhite;
            ASSERT_EQ(gdi::GetPixel(Box().hDC(), x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(PictureBoxSurfaceTest, ResizedBoxShowsTheKeptContentAndBackColorOnScreen) {
    DrawPattern(40, 30);
    Box().SetBackColor(kBlue);  // clears the surface
    DrawPattern(40, 30);
    Box().SetWidth(900);
    Box().SetHeight(750);
    form->Show();
    testsupport::ProcessEvents();
    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(Box());
    ASSERT_EQ(shown.width, 60);
    ASSERT_EQ(shown.height, 50);
    EXPECT_EQ(shown.At(0, 0), Pattern(0, 0));
    EXPECT_EQ(shown.At(39, 29), Pattern(39, 29));
    EXPECT_EQ(shown.At(40, 0), kBlue);
    EXPECT_EQ(shown.At(0, 30), kBlue);
    EXPECT_EQ(shown.At(59, 49), kBlue);
}

// Clearing a surface whose pixels an Image shares: the Image keeps them all.
TEST_F(PictureBoxSurfaceTest, NoPictureLeavesAnImageThatSharesTheSurfaceIntact) {
    Box().SetAutoSize(true);
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    const ole::PictureRef image = Box().Image();
    const ole::PictureRef picture = Box().Picture();
    Box().SetPicture({});
    EXPECT_EQ(Box().ClientWidthPixels(), 40);
    EXPECT_EQ(Box().ClientHeightPixels(), 30);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            ASSERT_EQ(gdi::GetPixel(Box().hDC(), x, y), kWhite) << x << "," << y;
            ASSERT_EQ(testsupport::PicturePixel(image, x, y), Pattern(x, y)) << x << "," << y;
            ASSERT_EQ(testsupport::PicturePixel(picture, x, y), Pattern(x, y)) << x << "," << y;
        }
    }
    // And the other way round: drawing on the box afterwards leaves the Image as it was.
    gdi::SetPixel(Box().hDC(), 0, 0, kBlue);
    EXPECT_EQ(testsupport::PicturePixel(image, 0, 0), Pattern(0, 0));
}

// A grab's road: the box sized, then given a picture that covers it, then an Image.
TEST_F(PictureBoxSurfaceTest, ResizeThenACoveringPictureShowsExactlyThePicture) {
    Box().SetAutoSize(true);
    DrawPattern(40, 30);
    Box().SetWidth(1200);
    Box().SetHeight(900);
    const auto inverse = [](int32_t x, int32_t y) { return Pattern(79 - x, 59 - y); };
    Box().SetPicture(testsupport::MakePicture(80, 60, inverse));
    const ole::PictureRef image = Box().Image();
    ASSERT_EQ(testsupport::PictureSize(image).width, 80);
    ASSERT_EQ(testsupport::PictureSize(image).height, 60);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x) ASSERT_EQ(testsupport::PicturePixel(image, x, y), inverse(x, y)) << x << "," << y;
}

// A smaller picture on a larger box: the picture at the top-left, BackColor
// around it, also when the box was just resized and not yet drawn.
TEST_F(PictureBoxSurfaceTest, SmallerPictureAfterAResizeSitsAtTheTopLeftOnBackColor) {
    DrawPattern(40, 30);
    Box().SetWidth(900);
    Box().SetPicture(testsupport::MakePicture(10, 8, [](int32_t, int32_t) { return kBlue; }));
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            const gdi::COLORREF expected = x < 10 && y < 8 ? kBlue : kWhite;
            ASSERT_EQ(gdi::GetPixel(Box().hDC(), x, y), expected) << x << "," << y;
        }
    }
}

// The view's mirror: the box's own picture painted backwards onto its
// surface, which shares the picture's pixels. The picture, and an Image
// taken before, keep theirs.
TEST_F(PictureBoxSurfaceTest, MirrorOntoTheBoxesOwnPictureLeavesThePictureAndImagesIntact) {
    Box().SetAutoSize(true);
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    Box().SetPicture(Box().Image());
    const ole::PictureRef before = Box().Image();
    const ole::PictureRef picture = Box().Picture();
    Box().PaintPicture(picture, 0, 0, 40, 30, 40, 30, -40, -30);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            ASSERT_EQ(gdi::GetPixel(Box().hDC(), x, y), Pattern(39 - x, 29 - y)) << x << "," << y;
            ASSERT_EQ(testsupport::PicturePixel(picture, x, y), Pattern(x, y)) << x << "," << y;
            ASSERT_EQ(testsupport::PicturePixel(before, x, y), Pattern(x, y)) << x << "," << y;
        }
    }
}

// A whole-surface paint right after a clear: nothing of the cleared state shows through.
TEST_F(PictureBoxSurfaceTest, WholePaintAfterAClearCoversEverything) {
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    Box().SetPicture({});
    Box().SetWidth(900);
    const ole::PictureRef wide = testsupport::MakePicture(60, 30, Pattern);
    Box().PaintPicture(wide, 0, 0, 60, 30, 60, 0, -60, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 60; ++x) ASSERT_EQ(gdi::GetPixel(Box().hDC(), x, y), Pattern(59 - x, y)) << x << "," << y;
}

// Printing right after a resize: the text goes onto the settled surface.
TEST_F(PictureBoxSurfaceTest, PrintAfterAResizeDrawsOnTheKeptContent) {
    DrawPattern(40, 30);
    Box().SetWidth(1500);  // 100 pixels
    Box().SetForeColor(kBlue);
    Box().SetCurrentX(45);
    Box().SetCurrentY(0);
    Box().Print("MMMM");
    int blue = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 40; x < 100; ++x) blue += gdi::GetPixel(Box().hDC(), x, y) == kBlue;
    EXPECT_GT(blue, 10);
    EXPECT_EQ(gdi::GetPixel(Box().hDC(), 0, 0), Pattern(0, 0));
    EXPECT_EQ(gdi::GetPixel(Box().hDC(), 39, 29), Pattern(39, 29));
    EXPECT_EQ(gdi::GetPixel(Box().hDC(), 42, 29), kWhite);
}

TEST(PictureBoxSurfaceLifetime, ResizesAndClearsLeaveNothingBehind) {
    testsupport::ProcessEvents();
    const gdi::LiveObjects before = gdi::CountLiveObjects();
    const int32_t picturesBefore = ole::CountLivePictures();
    {
        auto form = std::make_unique<SurfaceForm>();
        form->box.SetWidth(900);
        form->box.SetHeight(750);
        form->box.SetPicture(testsupport::MakePicture(20, 20, Pattern));
        const ole::PictureRef image = form->box.Image();
        form->box.SetPicture({});
        form->box.SetWidth(300);
        form->box.Cls();
    }
    testsupport::ProcessEvents();
    EXPECT_EQ(gdi::CountLiveObjects().Total(), before.Total());
    EXPECT_EQ(ole::CountLivePictures(), picturesBefore);
}

}  // namespace
