// Picture box sizes, pictures and the Image copy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "gdi/gdi.h"
#include "numbers/runtime_error.h"
#include "ole/picture.h"
#include "runtime/form.h"
#include "runtime/picture_box.h"
#include "support/gui_test.h"

namespace {

// Checks how a picture box turns its outer size into a client area and what its surface holds
// after pictures, resizes and border changes. The tests set a property, then read pixels through
// the box's device context, from the picture that Image returns or, for shown forms, from the
// screen. The basic box is 200 by 100 pixels outside and, with its one-pixel border, 198 by 98
// inside; many expected numbers follow from that. Sizes are in twips, 15 to a pixel. The lifetime
// test counts graphics objects and pictures before and after a form's whole life.
constexpr gdi::COLORREF kWhite = 0x00FFFFFF;

// Never equals kWhite, so background and picture cannot be confused. Red 255 needs x = 73 and
// green 255 needs y = 51 (or 256 more), and there blue is 73 ^ 51 = 122.
gdi::COLORREF Pattern(int32_t x, int32_t y) { return gdi::RGB(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)); }

class BoxForm : public runtime::Form {
public:
    BoxForm() : Form("BoxForm") {
        SetClientSize(9000, 7000);
        box.Move(600, 600, 3000, 1500);
        box.SetBackColor(kWhite);
        box.SetAutoRedraw(true);
    }
    runtime::PictureBox& box = Add<runtime::PictureBox>("box");
};

class PictureBoxTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<BoxForm>(); }
    void TearDown() override {
        form.reset();
        // Runs what the form's destruction left in the event queue before the next test starts.
        testsupport::ProcessEvents();
    }
    runtime::PictureBox& Box() { return form->box; }
    std::unique_ptr<BoxForm> form;
};

// Reads the surface, not the screen, so the form need not be shown. Coordinates count from the
// client area's corner, and a point outside it gives CLR_INVALID.
gdi::COLORREF SurfacePixel(runtime::PictureBox& box, int32_t x, int32_t y) { return gdi::GetPixel(box.hDC(), x, y); }

// ---- outer and client sizes ----

struct SizeCase {
    int16_t borderStyle;
    float width, height;     // outer, twips
    int32_t clientWidth;     // pixels
    int32_t clientHeight;
};

class PictureBoxSizeTest : public PictureBoxTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PictureBoxSizeTest, ClientAreaIsTheOuterSizeLessTheBorder) {
    const SizeCase& c = GetParam();
    // Comes before the sizes because a border change keeps the client area and moves the outer
    // size; done last, it would alter the width and height just set.
    Box().SetBorderStyle(c.borderStyle);
    Box().SetWidth(c.width);
    Box().SetHeight(c.height);
    EXPECT_FLOAT_EQ(Box().Width(), c.width);
    EXPECT_FLOAT_EQ(Box().Height(), c.height);
    EXPECT_EQ(Box().ClientWidthPixels(), c.clientWidth);
    EXPECT_EQ(Box().ClientHeightPixels(), c.clientHeight);
    // ScaleWidth measures the client area, not the outer size: 98 pixels give 1470 twips where
    // Width is 1500.
    EXPECT_FLOAT_EQ(Box().ScaleWidth(), c.clientWidth * 15.0f);
    EXPECT_FLOAT_EQ(Box().ScaleHeight(), c.clientHeight * 15.0f);
    Box().SetScaleMode(runtime::ScalePixels);
    EXPECT_FLOAT_EQ(Box().ScaleWidth(), float(c.clientWidth));
    EXPECT_FLOAT_EQ(Box().ScaleHeight(), float(c.clientHeight));
    // The surface is exactly the client area.
    if (c.clientWidth > 0 && c.clientHeight > 0) {
        // The last pixel inside exists and one step further in either direction does not, which
        // pins the surface size exactly.
        EXPECT_EQ(SurfacePixel(Box(), c.clientWidth - 1, c.clientHeight - 1), kWhite);
        EXPECT_EQ(SurfacePixel(Box(), c.clientWidth, c.clientHeight - 1), gdi::CLR_INVALID);
        EXPECT_EQ(SurfacePixel(Box(), c.clientWidth - 1, c.clientHeight), gdi::CLR_INVALID);
    } else {
        // Without a client area there is no surface, so Image returns an empty reference.
        EXPECT_FALSE(Box().Image());
    }
}

// Pixels are twips / 15, less two where there is a border: 1500 gives 100 or 98, and 15360 gives
// 1024 - 2 = 1022. The 15-twip box would come to -1 and is held at 0. 22.5 twips are 1.5 pixels
// and 37.5 are 2.5; both round to 2.
INSTANTIATE_TEST_SUITE_P(Borders, PictureBoxSizeTest,
                         testing::Values(SizeCase{0, 1500, 900, 100, 60}, SizeCase{1, 1500, 900, 98, 58},
                                         SizeCase{1, 30, 30, 0, 0},      // all border
                                         SizeCase{1, 15, 15, 0, 0},      // smaller than its border
                                         SizeCase{0, 22.5f, 37.5f, 2, 2},  // halves to even
                                         SizeCase{1, 15360, 11520, 1022, 766}));

TEST_F(PictureBoxTest, ZeroSizeHasNoSurfaceAndNoImage) {
    Box().SetHeight(0);
    EXPECT_FLOAT_EQ(Box().Height(), 0);
    EXPECT_EQ(Box().ClientHeightPixels(), 0);
    EXPECT_FALSE(Box().Image());
    Box().SetHeight(300);  // and it comes back
    EXPECT_EQ(SurfacePixel(Box(), 0, 0), kWhite);
}

// The client area, and what it holds, stays; the outer size follows the border.
TEST_F(PictureBoxTest, BorderChangeKeepsTheClientSizeAndItsPixels) {
    // Exactly the client size, so the picture reaches the last row and column and any lost or
    // added strip would show.
    Box().SetPicture(testsupport::MakePicture(198, 98, Pattern));
    ASSERT_EQ(Box().ClientWidthPixels(), 198);
    ASSERT_EQ(Box().ClientHeightPixels(), 98);
    // Measured with the border on; the loop compares both styles with these values.
    const float width = Box().Width(), height = Box().Height();
    // The box starts with a border, so each step is a real change, and both directions are taken
    // twice to show that nothing drifts.
    for (const int16_t style : {0, 1, 0, 1}) {
        Box().SetBorderStyle(style);
        const float grown = style == 1 ? 0 : -30;  // two pixels of 15 twips
        EXPECT_FLOAT_EQ(Box().Width(), width + grown) << "style " << style;
        EXPECT_FLOAT_EQ(Box().Height(), height + grown) << "style " << style;
        EXPECT_EQ(Box().ClientWidthPixels(), 198) << "style " << style;
        EXPECT_EQ(Box().ClientHeightPixels(), 98) << "style " << style;
        EXPECT_EQ(SurfacePixel(Box(), 0, 0), Pattern(0, 0));
        // The far corner: a client area that took over the border's space would have BackColor
        // here.
        EXPECT_EQ(SurfacePixel(Box(), 197, 97), Pattern(197, 97)) << "no strip of background";
        const ole::PictureRef image = Box().Image();
        gdi::BITMAP record{};
        ASSERT_TRUE(gdi::GetObjectA(image.Handle(), sizeof record, &record));
        EXPECT_EQ(record.bmWidth, 198);
        // Only the number of rows matters here, so the sign of the height is dropped.
        EXPECT_EQ(std::abs(record.bmHeight), 98);
    }
}

// A box with nothing inside its border has no client size to keep.
TEST_F(PictureBoxTest, BorderChangeOfABoxWithNoClientAreaKeepsTheOuterSize) {
    // Two pixels, both of them border. Keeping a client width of 0 while the border goes would
    // shrink the box to nothing, so here the outer width stays and the 2 pixels become client
    // area.
    Box().SetWidth(30);
    ASSERT_EQ(Box().ClientWidthPixels(), 0);
    Box().SetBorderStyle(0);
    EXPECT_FLOAT_EQ(Box().Width(), 30);
    EXPECT_EQ(Box().ClientWidthPixels(), 2);
}

// ---- refused sizes ----

TEST_F(PictureBoxTest, NegativeSizeRaises380AndKeepsTheOldSize) {
    const gdi::COLORREF marked = 0x00123456;
    // A mark that would be lost if a refused size still rebuilt or cleared the surface.
    gdi::SetPixel(Box().hDC(), 3, 4, marked);
    for (const bool width : {true, false}) {
        try {
            // -0.5 twips would round to 0 pixels, so the refusal has to look at the twips and not
            // at the rounded pixel size.
            width ? Box().SetWidth(-1) : Box().SetHeight(-0.5f);
            FAIL() << "no error";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number(), 380);
        }
    }
    EXPECT_FLOAT_EQ(Box().Width(), 3000);
    EXPECT_FLOAT_EQ(Box().Height(), 1500);
    EXPECT_EQ(SurfacePixel(Box(), 3, 4), marked);
}

TEST_F(PictureBoxTest, SurfaceTooLargeRaises7AndKeepsTheBox) {
    const gdi::COLORREF marked = 0x00654321;
    gdi::SetPixel(Box().hDC(), 1, 1, marked);
    try {
        // 16387 less two border pixels is 16385, one more than the limit.
        Box().SetWidth(16387 * 15.0f);  // 16384 client pixels inside the border are the most
        FAIL() << "no error";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 7);
    }
    // The refused width must leave no half-done state: size, client area and pixels are all as
    // before.
    EXPECT_FLOAT_EQ(Box().Width(), 3000);
    EXPECT_EQ(Box().ClientWidthPixels(), 198);
    EXPECT_EQ(SurfacePixel(Box(), 1, 1), marked);
}

// ---- resizing keeps the content ----

TEST_F(PictureBoxTest, ResizeKeepsTopLeftContentAndFillsWithBackColor) {
    // Removing the border keeps 198 by 98 client pixels and shrinks the outer size, which is why
    // the height is set again afterwards.
    Box().SetBorderStyle(0);
    Box().SetHeight(1500);  // 100 px, all of it client
    Box().SetPicture(testsupport::MakePicture(200, 100, Pattern));
    Box().SetWidth(1500);  // 100 px: cut
    EXPECT_EQ(SurfacePixel(Box(), 99, 50), Pattern(99, 50));
    Box().SetWidth(4500);  // 300 px: grown
    EXPECT_EQ(SurfacePixel(Box(), 99, 50), Pattern(99, 50));
    // Growing does not draw the picture anew: its columns from 100 on were dropped by the cut and
    // come back as BackColor.
    EXPECT_EQ(SurfacePixel(Box(), 100, 50), kWhite);  // what was cut off is gone
    EXPECT_EQ(SurfacePixel(Box(), 299, 99), kWhite);
}

// ---- Picture and AutoSize ----

TEST_F(PictureBoxTest, PictureIsDrawnAtTheTopLeft) {
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    EXPECT_FLOAT_EQ(Box().Width(), 3000);  // AutoSize off: the size stays
    EXPECT_EQ(SurfacePixel(Box(), 0, 0), Pattern(0, 0));
    EXPECT_EQ(SurfacePixel(Box(), 39, 29), Pattern(39, 29));
    // Just right of the picture and, on the next line, just below it: the picture is neither
    // stretched nor repeated.
    EXPECT_EQ(SurfacePixel(Box(), 40, 29), kWhite);
    EXPECT_EQ(SurfacePixel(Box(), 39, 30), kWhite);
}

// The outer size expected, in twips, when the client area takes on the picture's size in pixels.
struct AutoSizeCase {
    int16_t borderStyle;
    int32_t pictureWidth, pictureHeight;
    float outerWidth, outerHeight;
};

class PictureBoxAutoSizeTest : public PictureBoxTest, public testing::WithParamInterface<AutoSizeCase> {};

TEST_P(PictureBoxAutoSizeTest, ClientAreaBecomesThePictureSize) {
    const AutoSizeCase& c = GetParam();
    Box().SetBorderStyle(c.borderStyle);
    Box().SetAutoSize(true);
    Box().SetPicture(testsupport::MakePicture(c.pictureWidth, c.pictureHeight, Pattern));
    EXPECT_EQ(Box().ClientWidthPixels(), c.pictureWidth);
    EXPECT_EQ(Box().ClientHeightPixels(), c.pictureHeight);
    EXPECT_FLOAT_EQ(Box().Width(), c.outerWidth);
    EXPECT_FLOAT_EQ(Box().Height(), c.outerHeight);
    EXPECT_FLOAT_EQ(Box().ScaleWidth(), c.pictureWidth * 15.0f);
    // The bottom-right pixel shows that the picture fits completely, with nothing cut off by the
    // border.
    EXPECT_EQ(SurfacePixel(Box(), c.pictureWidth - 1, c.pictureHeight - 1),
              Pattern(c.pictureWidth - 1, c.pictureHeight - 1));
}

// Outer size is (picture + 2) * 15 with a border and picture * 15 without: 42 * 15 = 630 and 32 *
// 15 = 480, against 600 and 450. A single pixel with a border gives 45.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureBoxAutoSizeTest,
                         testing::Values(AutoSizeCase{1, 40, 30, 630, 480}, AutoSizeCase{0, 40, 30, 600, 450},
                                         AutoSizeCase{1, 1, 1, 45, 45}, AutoSizeCase{0, 500, 3, 7500, 45}));

TEST_F(PictureBoxTest, NoPictureClearsToBackColorAndKeepsTheSize) {
    Box().SetAutoSize(true);
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    Box().SetPicture({});
    EXPECT_FALSE(Box().Picture());
    // Still 42 pixels of 15 twips from the earlier picture; AutoSize does not shrink the box when
    // the picture is taken away.
    EXPECT_FLOAT_EQ(Box().Width(), 630);
    EXPECT_FLOAT_EQ(Box().Height(), 480);
    for (const auto& [x, y] : {std::pair{0, 0}, {20, 15}, {39, 29}}) EXPECT_EQ(SurfacePixel(Box(), x, y), kWhite);
}

TEST_F(PictureBoxTest, PictureIsHeldByTheBox) {
    ole::PictureRef picture = testsupport::MakePicture(10, 10, Pattern);
    Box().SetPicture(picture);
    // The same object and the same bitmap, not a copy of equal content.
    EXPECT_EQ(Box().Picture().get(), picture.get());
    EXPECT_EQ(Box().Picture().Handle(), picture.Handle());
}

// A picture from a palette display: its indices go through its colour table.
TEST_F(PictureBoxTest, IndexedPictureIsDrawnInItsColours) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Indexed8, 4, 2);
    ASSERT_TRUE(bitmap);
    // The entries are red, green, blue and flags. Index 1 is pure red, and index 2 has green 128
    // and blue 255.
    gdi::PALETTEENTRY colours[3] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 128, 255, 0}};
    ASSERT_TRUE(gdi::SetBitmapColourTable(bitmap, colours, 3));
    gdi::PixelBuffer pixels;
    ASSERT_TRUE(gdi::GetBitmapPixels(bitmap, pixels));
    // One byte per pixel holds an index. Only the first pixel of the top row and the last of the
    // bottom row are set.
    pixels.Row(0)[0] = 1;
    pixels.Row(1)[3] = 2;
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof description;
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    void* created = nullptr;
    // Passing true hands the bitmap to the picture, so the test does not delete it.
    ASSERT_EQ(ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &created), ole::S_OK);
    Box().SetAutoSize(true);
    // The created pointer arrives with a reference of its own; the test never releases it, so
    // PictureRef has to take it over.
    Box().SetPicture(ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(created)));
    EXPECT_EQ(Box().ClientWidthPixels(), 4);
    EXPECT_EQ(SurfacePixel(Box(), 0, 0), 0x000000FFu);
    // Blue 255, green 128 and red 0 with blue in the high byte. Untouched pixels have index 0,
    // which is black in the table.
    EXPECT_EQ(SurfacePixel(Box(), 3, 1), 0x00FF8000u);
    EXPECT_EQ(SurfacePixel(Box(), 1, 0), 0u);
}

// A box docked to the bottom takes the container's full width and follows its size.
TEST_F(PictureBoxTest, DockedToTheBottomFollowsTheForm) {
    runtime::PictureBox& strip = form->Add<runtime::PictureBox>("Picture2");
    strip.SetHeight(255);
    strip.SetAlign(2);
    EXPECT_FLOAT_EQ(strip.Width(), form->ScaleWidth());
    // Asks the form instead of using 7000, which is not a whole number of pixels. The 4500 below
    // is exactly 300 pixels, so there the plain number will do.
    EXPECT_FLOAT_EQ(strip.Top(), form->ScaleHeight() - 255);
    form->SetClientSize(6000, 4500);
    // Gives the form's resize a chance to reach the docked box before it is measured.
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(strip.Width(), 6000);
    EXPECT_FLOAT_EQ(strip.Top(), 4500 - 255);
}

// ---- Image ----

TEST_F(PictureBoxTest, ImageIsANewPictureOfTheClientArea) {
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    const ole::PictureRef image = Box().Image();
    ASSERT_TRUE(image);
    EXPECT_NE(image.get(), Box().Picture().get());
    EXPECT_NE(image.Handle(), Box().Picture().Handle());
    const auto size = testsupport::PictureSize(image);
    // The size of the client area, not of the 40 by 30 picture: Image shows the surface, with
    // BackColor where the picture ends.
    EXPECT_EQ(size.width, 198);
    EXPECT_EQ(size.height, 98);
    EXPECT_EQ(testsupport::PicturePixel(image, 39, 29), Pattern(39, 29));
    EXPECT_EQ(testsupport::PicturePixel(image, 197, 97), kWhite);
    // A picture object reports its size in himetric units, so the pixel width is converted for the
    // comparison.
    EXPECT_EQ(image->Width(), ole::PixelsToHimetricX(198));
}

TEST_F(PictureBoxTest, ImageDoesNotChangeWhenTheBoxIsDrawnOnLater) {
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    const ole::PictureRef before = Box().Image();
    gdi::SetPixel(Box().hDC(), 5, 5, 0x000000FF);
    // Covers the pixel set just before, so (5, 5) ends up green on the box, while the earlier
    // Image must have neither colour.
    Box().PaintPicture(testsupport::MakePicture(8, 8, [](int32_t, int32_t) { return 0x0000FF00u; }), 0, 0);
    Box().SetForeColor(0x00FF0000);
    Box().Print("Changed");
    EXPECT_EQ(testsupport::PicturePixel(before, 5, 5), Pattern(5, 5));
    EXPECT_EQ(testsupport::PicturePixel(before, 1, 1), Pattern(1, 1));
    EXPECT_EQ(SurfacePixel(Box(), 5, 5), 0x0000FF00u);
    // Nor does the box change when the picture it was given is written afterwards.
    const ole::PictureRef after = Box().Image();
    Box().SetPicture(after);
    gdi::PixelBuffer pixels;
    ASSERT_TRUE(gdi::GetBitmapPixels(after.Handle(), pixels));
    // Writes straight into the bitmap that was handed to the box. The box must still show the
    // green painted at (0, 0).
    pixels.Row(0)[0] = 0x11;
    EXPECT_EQ(SurfacePixel(Box(), 0, 0), 0x0000FF00u);
}

// Three boxes holding one grab share one frame of pixel memory until one is written.
TEST_F(PictureBoxTest, BoxesHoldingOneImageShareItsPixels) {
    runtime::PictureBox& other = form->Add<runtime::PictureBox>("other");
    Box().SetAutoSize(true);
    other.SetAutoSize(true);
    Box().SetPicture(testsupport::MakePicture(64, 32, Pattern));
    // Puts the box's own Image back as its picture; the other box then gets an Image of the same,
    // still unwritten surface.
    Box().SetPicture(Box().Image());
    other.SetPicture(Box().Image());
    gdi::PixelBuffer mine, theirs;
    ASSERT_TRUE(gdi::GetBitmapPixelsForReading(gdi::GetSelectedBitmap(Box().hDC()), mine));
    ASSERT_TRUE(gdi::GetBitmapPixelsForReading(gdi::GetSelectedBitmap(other.hDC()), theirs));
    // Equal addresses of the first row mean one block of pixel memory, not two equal copies.
    EXPECT_EQ(mine.firstRow, theirs.firstRow);
    // The first write has to separate the two: this box shows the new colour and the other keeps
    // the pattern.
    gdi::SetPixel(Box().hDC(), 0, 0, 0x00ABCDEF);
    EXPECT_EQ(gdi::GetPixel(other.hDC(), 0, 0), Pattern(0, 0));
    EXPECT_EQ(SurfacePixel(Box(), 0, 0), 0x00ABCDEFu);
}

// ---- leaks ----

TEST(PictureBoxLifetime, FormWithBoxesLeavesNothingBehind) {
    // Uses no fixture, so no form exists yet, and clears the event queue first; objects of earlier
    // tests released later would distort the counts.
    testsupport::ProcessEvents();
    const gdi::LiveObjects objectsBefore = gdi::CountLiveObjects();
    const int32_t picturesBefore = ole::CountLivePictures();
    {
        auto form = std::make_unique<BoxForm>();
        runtime::PictureBox& second = form->Add<runtime::PictureBox>("second");
        second.SetAutoSize(true);
        form->box.SetPicture(testsupport::MakePicture(50, 40, Pattern));
        // The second box holds an Image of the first, so the pictures of the two boxes are tied
        // together when the form goes.
        second.SetPicture(form->box.Image());
        form->box.PaintPicture(second.Picture(), 0, 0, 300, 300);
        form->box.Print("text");
        // Drops the surface while the box still has its picture, so the teardown also meets a box
        // without a client area.
        form->box.SetWidth(0);
        form->Show();
        testsupport::ProcessEvents();
        form->Unload();
        // Disposal waits for the event loop, so ProcessEvents has to follow before anything is
        // counted. Neither the form nor second is used after this call.
        runtime::DisposeLater(form);
        testsupport::ProcessEvents();
    }
    testsupport::ProcessEvents();
    const gdi::LiveObjects objectsAfter = gdi::CountLiveObjects();
    // Compared kind by kind, so a failure tells which sort of object was left over.
    EXPECT_EQ(objectsAfter.deviceContexts, objectsBefore.deviceContexts);
    EXPECT_EQ(objectsAfter.bitmaps, objectsBefore.bitmaps);
    EXPECT_EQ(objectsAfter.palettes, objectsBefore.palettes);
    EXPECT_EQ(ole::CountLivePictures(), picturesBefore);
}

// ---- what the screen shows ----

TEST_F(PictureBoxTest, RepaintShowsTheSurfaceInsideItsBorder) {
    Box().SetPicture(testsupport::MakePicture(40, 30, Pattern));
    form->Show();
    testsupport::ProcessEvents();
    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(Box());
    ASSERT_EQ(shown.width, 200);
    ASSERT_EQ(shown.height, 100);
    // The grab includes the border, so a surface pixel appears one further right and down: (0, 0)
    // at (1, 1) and (39, 29) at (40, 30).
    EXPECT_EQ(shown.At(1, 1), Pattern(0, 0));
    EXPECT_EQ(shown.At(40, 30), Pattern(39, 29));
    EXPECT_EQ(shown.At(100, 50), kWhite);
    EXPECT_NE(shown.At(0, 0), kWhite);  // the border
    gdi::SetPixel(Box().hDC(), 10, 10, 0x000000FF);
    // The pixel was written directly through the device context; Refresh brings it to the screen
    // before the next grab.
    Box().Refresh();
    EXPECT_EQ(testsupport::GrabOnScreen(Box()).At(11, 11), 0x000000FFu);
}

// Every pixel on screen: the one-pixel ring in one dark colour, inside it the
// surface exactly (picture, then BackColor), before and after a new picture.
TEST_F(PictureBoxTest, BorderRingAndClientShowExactlyWhatTheyHold) {
    form->Show();
    // One picture smaller than the 198 by 98 client area, one just larger and one well beyond it.
    // AutoSize is off, so the box keeps its size and the larger two are cut.
    for (const auto& [width, height] : {std::pair{40, 30}, std::pair{200, 100}, std::pair{230, 120}}) {
        Box().SetPicture(testsupport::MakePicture(width, height, Pattern));
        testsupport::ProcessEvents();
        const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(Box());
        ASSERT_EQ(shown.width, 200);
        ASSERT_EQ(shown.height, 100);
        // The border's colour is not fixed here. The corner supplies it, and the rest of the ring
        // must match.
        const gdi::COLORREF ring = shown.At(0, 0);
        EXPECT_NE(ring, kWhite);
        int32_t wrong = 0;
        for (int32_t y = 0; y < shown.height; ++y) {
            for (int32_t x = 0; x < shown.width; ++x) {
                const bool onRing = x == 0 || y == 0 || x == shown.width - 1 || y == shown.height - 1;
                // Takes off the border pixel. On the ring this can be -1, but there the pattern is
                // not consulted.
                const int32_t pictureX = x - 1, pictureY = y - 1;
                const gdi::COLORREF expected = onRing ? ring
                                               : (pictureX < width && pictureY < height) ? Pattern(pictureX, pictureY)
                                                                                         : kWhite;
                // Counts every mismatch but describes only the first three; a shift by one pixel
                // could otherwise print thousands of lines.
                if (shown.At(x, y) != expected && wrong++ < 3) {
                    ADD_FAILURE() << "picture " << width << "x" << height << ": (" << x << ", " << y << ") shows "
                                  << std::hex << shown.At(x, y) << ", not " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "picture " << width << "x" << height;
    }
}

}  // namespace
