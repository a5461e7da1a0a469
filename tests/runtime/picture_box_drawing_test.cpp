// Drawing on a picture box: PaintPicture (mirrors, scaling) and printing text.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "numbers/runtime_error.h"
#include "runtime/detail/qt_support.h"
#include "runtime/detail/surface_image.h"
#include "runtime/form.h"
#include "runtime/picture_box.h"
#include "support/gui_test.h"

namespace {

// Paints pictures and text on an auto-redrawing picture box and reads the result back pixel by
// pixel through its device context. Most sources come from Pattern, whose colour depends on the
// position, so a shifted, swapped or blended pixel is noticed. With AutoSize on, setting a picture
// first gives the surface that picture's size, and the loops then cover it whole. Printed lines
// are compared with the same line drawn by Qt on the same background. Sizes and positions passed
// to the box are twips, 15 to a pixel, unless a test changes the scale mode.
constexpr gdi::COLORREF kWhite = 0x00FFFFFF;

// Both factors are odd, so red is different for 256 columns in a row and green for 256 rows,
// although the bytes wrap: column 24 gives 264, stored as 8. Within 256 by 256 pixels no two
// positions share a colour.
gdi::COLORREF Pattern(int32_t x, int32_t y) { return gdi::RGB(uint8_t(x * 11), uint8_t(y * 13), uint8_t(x + y)); }

class DrawingForm : public runtime::Form {
public:
    DrawingForm() : Form("DrawingForm") {
        SetClientSize(9000, 7000);
        view.SetBackColor(kWhite);
        // The tests read pixels back without ever showing the form, so the drawing has to stay on
        // the box's own surface.
        view.SetAutoRedraw(true);
        view.SetAutoSize(true);
    }
    runtime::PictureBox& view = Add<runtime::PictureBox>("view");
};

class PictureBoxDrawingTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<DrawingForm>(); }
    void TearDown() override {
        form.reset();
        // Lets events left over from the form's destruction run before the next test begins.
        testsupport::ProcessEvents();
    }
    runtime::PictureBox& View() { return form->view; }
    std::unique_ptr<DrawingForm> form;
};

// ---- mirrors: the view paints its own picture with a source running backwards ----

struct MirrorCase {
    const char* name;
    bool horizontal;
    bool vertical;
    int16_t scaleMode;
};

class MirrorTest : public PictureBoxDrawingTest, public testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorTest, MapsEveryPixelExactly) {
    const MirrorCase& c = GetParam();
    // Unequal sides reveal swapped axes. Odd ones leave a middle line that must map to itself:
    // column 18 reads column 37 - 1 - 18 = 18.
    constexpr int32_t W = 37, H = 23;
    View().SetPicture(testsupport::MakePicture(W, H, Pattern));
    // Must precede the reading of ScaleWidth and ScaleHeight, which answer in the current mode:
    // 555 in twips, 37 in pixels.
    View().SetScaleMode(c.scaleMode);
    const float SW = View().ScaleWidth(), SH = View().ScaleHeight();
    // A mirrored axis starts at the far edge and has a negative extent. Horizontally the source
    // begins at SW and runs back to 0, so destination column 0 shows source column 36.
    View().PaintPicture(View().Picture(), 0, 0, SW, SH, c.horizontal ? SW : 0, c.vertical ? SH : 0,
                        c.horizontal ? -SW : SW, c.vertical ? -SH : SH, gdi::SRCCOPY);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t sourceX = c.horizontal ? W - 1 - x : x;
            const int32_t sourceY = c.vertical ? H - 1 - y : y;
            ASSERT_EQ(gdi::GetPixel(View().hDC(), x, y), Pattern(sourceX, sourceY)) << x << "," << y;
        }
    }
    // The picture itself is untouched until the program takes the Image.
    EXPECT_EQ(testsupport::PicturePixel(View().Picture(), 0, 0), Pattern(0, 0));
}

// The last case repeats the horizontal flip in pixels, where the same call passes 37 instead of
// 555. The names become part of the test names, so they must be unique and made of plain letters
// or digits.
INSTANTIATE_TEST_SUITE_P(Flips, MirrorTest,
                         testing::Values(MirrorCase{"Horizontal", true, false, 1},
                                         MirrorCase{"Vertical", false, true, 1},
                                         MirrorCase{"HalfTurn", true, true, 1},
                                         MirrorCase{"HorizontalInPixels", true, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureBoxDrawingTest, MirrorTwiceGivesThePictureBack) {
    View().SetPicture(testsupport::MakePicture(16, 9, Pattern));
    for (int turn = 0; turn < 2; ++turn) {
        const float SW = View().ScaleWidth(), SH = View().ScaleHeight();
        View().PaintPicture(View().Picture(), 0, 0, SW, SH, SW, 0, -SW, SH);
        // Makes the mirrored surface the source of the next turn. Without it the second turn would
        // read the unmirrored picture again and the result would stay mirrored.
        View().SetPicture(View().Image());
    }
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(gdi::GetPixel(View().hDC(), x, y), Pattern(x, y));
}

// ---- scaling ----

TEST_F(PictureBoxDrawingTest, StretchFillsTheWholeDestinationSmoothly) {
    // Two flat halves: scaled up, each half keeps its colour away from the seam.
    const auto halves = [](int32_t x, int32_t) { return x < 10 ? 0x000000FFu : 0x00FF0000u; };
    // A COLORREF has red in its low byte, so columns 0 to 9 are red and 10 to 19 blue.
    ole::PictureRef master = testsupport::MakePicture(20, 10, halves);
    // AutoSize and the border are switched off so that the outer size set below is exactly the
    // client area, 60 by 30 pixels.
    View().SetAutoSize(false);
    View().SetBorderStyle(0);
    View().Move(0, 0, 60 * 15, 30 * 15);
    // The source is given in twips too: 300 by 150 is the whole 20 by 10 picture. Both axes grow
    // threefold, which puts the seam at destination column 30.
    View().PaintPicture(master, 0, 0, View().ScaleWidth(), View().ScaleHeight(), 0, 0, 20 * 15, 10 * 15);
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 0, 0), 0x000000FFu);
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 20, 15), 0x000000FFu);
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 59, 29), 0x00FF0000u);
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 40, 15), 0x00FF0000u);
    // Smooth: the seam gets a blend, not a hard step.
    bool blended = false;
    // Five columns on either side of the seam; one blended pixel in the row is enough.
    for (int32_t x = 25; x < 35; ++x) {
        const gdi::COLORREF pixel = gdi::GetPixel(View().hDC(), x, 15);
        if (pixel != 0x000000FFu && pixel != 0x00FF0000u) blended = true;
    }
    EXPECT_TRUE(blended);
}

TEST_F(PictureBoxDrawingTest, OmittedSizesDrawThePictureAtItsOwnSize) {
    View().SetAutoSize(false);
    View().SetBorderStyle(0);
    View().Move(0, 0, 1500, 1500);
    View().PaintPicture(testsupport::MakePicture(10, 8, Pattern), 300, 150);  // at (20, 10) pixels
    // Ten by eight pixels from (20, 10) cover columns 20 to 29 and rows 10 to 17. The four probes
    // are the first and last pixel of that area and a neighbour just outside at either end.
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 20, 10), Pattern(0, 0));
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 29, 17), Pattern(9, 7));
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 30, 17), kWhite);
    EXPECT_EQ(gdi::GetPixel(View().hDC(), 19, 10), kWhite);
}

TEST_F(PictureBoxDrawingTest, PaintingNoPictureRaises) {
    try {
        View().PaintPicture({}, 0, 0);
        // Reached only if nothing was thrown; the macro records a failure and returns.
        FAIL() << "no error";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 380);
    }
}

// ---- printing ----

TEST_F(PictureBoxDrawingTest, PrintLeavesForeColorOnlyWhereGlyphsAre) {
    // Pattern never yields this grey, so a grey pixel is surely ink. Red 224 needs x = 160 and
    // green 224 needs y = 96 (or 256 more), and there blue is 256, stored as 0.
    constexpr gdi::COLORREF kGrey = 0x00E0E0E0;
    View().SetPicture(testsupport::MakePicture(300, 60, Pattern));
    View().SetCurrentX(0);
    View().SetCurrentY(300);  // 20 pixels down
    View().SetForeColor(kGrey);
    View().Print("  www.tarnvel.example");
    // The bounds start outside the picture, so the first glyph pixel replaces them all.
    int32_t glyphPixels = 0, top = 60, bottom = -1, left = 300;
    for (int32_t y = 0; y < 60; ++y) {
        for (int32_t x = 0; x < 300; ++x) {
            const gdi::COLORREF pixel = gdi::GetPixel(View().hDC(), x, y);
            if (pixel == Pattern(x, y)) continue;
            ASSERT_EQ(pixel, kGrey) << "at " << x << "," << y;  // no background box, no blended edges
            ++glyphPixels;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
        }
    }
    EXPECT_GT(glyphPixels, 50);
    EXPECT_GE(top, 20);          // the text hangs below CurrentY
    EXPECT_LT(bottom, 20 + 16);  // 8.25 pt is about 11 pixels at 96 dpi
    EXPECT_GT(left, 4);          // the two leading spaces
    // The print ended its line.
    EXPECT_FLOAT_EQ(View().CurrentX(), 0);
    // The line advance has to be between 10 and 20 pixels, which leaves room for differing font
    // metrics.
    EXPECT_GT(View().CurrentY(), 300 + 10 * 15);
    EXPECT_LT(View().CurrentY(), 300 + 20 * 15);
}

// What Print leaves is the toolkit's own drawing of the line on the picture,
// pixel for pixel: the first time a line is printed and each time after
// (when the box keeps the line's ink), wherever the line lands, in any font.
struct PrintedLineCase {
    const char* name;
    int32_t width, height;
    // Top-left corner of the line, not its baseline; x may be negative.
    int32_t x, y;  // pixels
    runtime::Font font;
    const char* text;
};

class PrintedLineTest : public PictureBoxDrawingTest, public testing::WithParamInterface<PrintedLineCase> {};

// Builds the expected image: Pattern as the background, then the line drawn by QPainter with the
// font the runtime itself derives for printing.
QImage ToolkitDrawing(const PrintedLineCase& c, gdi::COLORREF colour) {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const gdi::COLORREF p = Pattern(x, y);
            // Pattern returns red in the low byte while qRgb takes red first, so the channels are
            // taken apart here.
            image.setPixel(x, y, qRgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF));
        }
    const QFont font = runtime::detail::ToPrintingFont(c.font);
    const QFontMetrics metrics(font);
    QPainter painter(&image);
    // Print's clip: from a line's height above the line to a line's height below it
    painter.setClipRect(0, c.y - metrics.height(), c.width, 3 * metrics.height() + 1);
    painter.setFont(font);
    painter.setPen(runtime::detail::ToQColor(colour));
    // drawText expects the baseline, so the ascent is added to the top of the line.
    painter.drawText(QPointF(c.x, c.y + metrics.ascent()), QString::fromUtf8(c.text));
    return image;
}

TEST_P(PrintedLineTest, IsTheToolkitsDrawingPixelForPixel) {
    const PrintedLineCase& c = GetParam();
    constexpr gdi::COLORREF kGrey = 0x00E0E0E0;
    const QImage expected = ToolkitDrawing(c, kGrey);
    View().SetFont(c.font);
    // The font is set once, before the loop, while the picture, colour and position are set again
    // for each print. The new picture removes the previous line and Print has moved the position
    // on.
    for (int print = 1; print <= 3; ++print) {
        SCOPED_TRACE("print " + std::to_string(print));
        // Kept in a variable because its pixels are inspected after the print; drawing on the box
        // must not write into it.
        const ole::PictureRef picture = testsupport::MakePicture(c.width, c.height, Pattern);
        View().SetPicture(picture);
        View().SetForeColor(kGrey);
        View().SetCurrentX(float(c.x * 15));
        View().SetCurrentY(float(c.y * 15));
        View().Print(c.text);
        int32_t ink = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const QRgb want = expected.pixel(x, y);
                ASSERT_EQ(gdi::GetPixel(View().hDC(), x, y), gdi::RGB(qRed(want), qGreen(want), qBlue(want)))
                    << "at " << x << "," << y;
                // Adds one for each pixel in full text colour. The check after the loop stops a
                // blank expected image and a blank surface from passing as equal.
                ink += gdi::GetPixel(View().hDC(), x, y) == kGrey;
            }
        EXPECT_GT(ink, 20);
        // The picture the box was given keeps its own pixels.
        const QImage given = runtime::detail::WrapSurfaceForReading(picture.Handle());
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const QRgb p = given.pixel(x, y);
                ASSERT_EQ(gdi::RGB(qRed(p), qGreen(p), qBlue(p)), Pattern(x, y)) << "given, at " << x << "," << y;
            }
    }
}

// Whatever is not passed stays as a default Font has it.
runtime::Font Styled(float size, bool bold, bool italic, bool underline) {
    runtime::Font font;
    font.Size = size;
    font.Bold = bold;
    font.Italic = italic;
    font.Underline = underline;
    return font;
}

// An empty brace pair means the default font. The edge cases cut the line: at y = 52 of 60 only 8
// rows are left, at x = 40 of 90 only 50 columns, and x = -30 starts outside. 260 points at 96 dpi
// are about 347 pixels, hence the tall picture for the last case.
INSTANTIATE_TEST_SUITE_P(
    Lines, PrintedLineTest,
    testing::Values(PrintedLineCase{"Stamp", 400, 120, 0, 40, {}, "  www.tarnvel.example"},
                    PrintedLineCase{"AtTheTopEdge", 300, 60, 0, 0, {}, "  www.tarnvel.example"},
                    PrintedLineCase{"PastTheBottomEdge", 300, 60, 3, 52, {}, "gjpqy Wg"},
                    PrintedLineCase{"PastTheRightEdge", 90, 50, 40, 10, {}, "  www.tarnvel.example"},
                    PrintedLineCase{"StartingLeftOfTheEdge", 200, 50, -30, 10, {}, "Left of the edge"},
                    PrintedLineCase{"BoldItalicUnderlined", 400, 100, 5, 30, Styled(14, true, true, true),
                                    "fj Wavy _italic_"},
                    PrintedLineCase{"Large", 600, 200, 2, 20, Styled(36, false, false, false), "AVAfij"},
                    // too large a line to keep: drawn through the painter each time
                    PrintedLineCase{"Huge", 800, 1000, 0, 300, Styled(260, false, false, false), "Wg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureBoxDrawingTest, AnotherLineOrFontAfterAKeptLineIsDrawnAfresh) {
    constexpr gdi::COLORREF kBlack = 0;
    View().SetPicture(testsupport::MakePicture(300, 60, [](int32_t, int32_t) { return kWhite; }));
    View().SetForeColor(kBlack);
    // Prints on a fresh white picture and returns one flag per pixel, row by row, so two results
    // can be compared as a whole. The new picture matters: ink from the previous call would
    // otherwise be counted too.
    const auto printedPixels = [&](const char* text, const runtime::Font& font) {
        View().SetPicture(testsupport::MakePicture(300, 60, [](int32_t, int32_t) { return kWhite; }));
        View().SetFont(font);
        View().SetCurrentX(0);
        View().SetCurrentY(150);
        View().Print(text);
        std::vector<bool> inked;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 300; ++x) inked.push_back(gdi::GetPixel(View().hDC(), x, y) == kBlack);
        return inked;
    };
    const std::vector<bool> first = printedPixels("Wide WWW", {});
    EXPECT_EQ(printedPixels("Wide WWW", {}), first);  // kept
    // Same font, other text: ink kept for the previous line must not be reused. The next check
    // changes the font and leaves the text alone.
    EXPECT_NE(printedPixels("iii", {}), first);       // another line
    EXPECT_NE(printedPixels("Wide WWW", Styled(16, true, false, false)), first);  // another font
    // Two other lines have been printed since, so this also shows that they did not spoil the
    // first one's result.
    EXPECT_EQ(printedPixels("Wide WWW", {}), first);  // and back
}

TEST_F(PictureBoxDrawingTest, SuccessivePrintsGoDownALineEach) {
    View().SetPicture(testsupport::MakePicture(200, 100, [](int32_t, int32_t) { return 0x00FFFFFFu; }));
    View().SetForeColor(0);
    View().Print("First");
    const float second = View().CurrentY();
    View().Print("Second");
    // Holds only if the first line started at 0 and both advanced equally: a start a and a step h
    // give a + 2h, which is 2(a + h) just when a is 0.
    EXPECT_FLOAT_EQ(View().CurrentY(), 2 * second);
}

}  // namespace
