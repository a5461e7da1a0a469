// How labels, shapes, lines, frames, images and buttons look, and the pointers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPalette>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

#include "runtime/colors.h"
#include "runtime/command_button.h"
#include "runtime/detail/control_impl.h"
#include "runtime/form.h"
#include "runtime/frame.h"
#include "runtime/image.h"
#include "runtime/label.h"
#include "runtime/line.h"
#include "runtime/shape.h"
#include "support/gui_test.h"

namespace {

// Colours are packed with red in the lowest byte, then green, then blue, so 0x000000FF is red and
// 0x00FF0000 is blue. White reads the same in either order.
constexpr runtime::Color kWhite = 0x00FFFFFF;

// Reaches past the runtime's interface to the toolkit widget, for properties such as the cursor
// that are checked there. The pointer is dereferenced unchecked, so the control must already have
// its widget.
QWidget& WidgetOf(const runtime::Control& control) { return *control.Impl().Widget(); }

// At 15 twips a pixel the client area is 600 x 400 pixels, and the pixel positions in these tests
// rest on that ratio. The white back lets a test tell a control's own pixels from the form's.
class ControlsForm : public runtime::Form {
public:
    ControlsForm() : Form("ControlsForm") {
        SetClientSize(9000, 6000);
        SetBackColor(kWhite);
    }
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<ControlsForm>(); }
    // The form goes first and the events run afterwards, so that work queued by its destruction is
    // done before the next test builds its own form.
    void TearDown() override {
        form.reset();
        testsupport::ProcessEvents();
    }
    // Gives a snapshot: a property changed afterwards shows only in a new call, which is why some
    // tests call it two or three times. Events must run between Show and the grab so that the
    // painting has happened.
    testsupport::ScreenPixels Shown() {
        form->Show();
        testsupport::ProcessEvents();
        return testsupport::GrabOnScreen(*form);
    }
    // Counts exact matches in a half-open rectangle: x1 and y1 are left out, so 130 to 170 covers
    // 40 columns. A blended edge pixel matches neither of the colours it is mixed from.
    static int Count(const testsupport::ScreenPixels& pixels, int x0, int y0, int x1, int y1, uint32_t colour) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += pixels.At(x, y) == colour;
        return count;
    }
    std::unique_ptr<ControlsForm> form;
};

TEST_F(ControlsTest, TooltipBackgroundIsTheDesktopsColour) {
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    // Packs the toolkit's colour the way the runtime does, for example red 255, green 255, blue
    // 220 as 0x00DCFFFF.
    const runtime::Color expected = uint32_t(tip.red()) | uint32_t(tip.green()) << 8 | uint32_t(tip.blue()) << 16;
    EXPECT_EQ(runtime::ResolveColor(runtime::SystemColorTooltipBackground), expected);
    // A plain colour must come back unchanged; a code such as 0x80000018 is a reference to be
    // looked up instead.
    EXPECT_EQ(runtime::ResolveColor(0x00C0C000), 0x00C0C000u);
    EXPECT_TRUE(runtime::IsSystemColor(0x80000018));
    EXPECT_FALSE(runtime::IsSystemColor(0x00FFFFFF));
}

TEST_F(ControlsTest, OpaqueShapeWithCrossHatchShowsBackAndFill) {
    auto& shape = form->Add<runtime::Shape>("hatch");
    shape.Move(1500, 1500, 1500, 1500);  // 100 x 100 pixels at (100, 100)
    shape.SetShape(runtime::ShapeRoundedSquare);
    shape.SetBorderStyle(runtime::BorderDot);
    shape.SetBackStyle(runtime::BackOpaque);
    shape.SetBackColor(0x00E0E0E0);
    shape.SetFillStyle(runtime::FillDiagonalCross);
    shape.SetFillColor(0x00C0C0C0);
    const auto pixels = Shown();
    // The sampled square starts 30 pixels inside the 100-pixel shape, clear of the dotted border
    // and the rounded corners.
    const int back = Count(pixels, 130, 130, 170, 170, 0x00E0E0E0);
    const int hatch = Count(pixels, 130, 130, 170, 170, 0x00C0C0C0);
    EXPECT_GT(back, 400);
    EXPECT_GT(hatch, 100);
    // The two counts must add up to all 1600 pixels, so a third colour, such as a smoothed edge
    // between hatch and back, fails the test.
    EXPECT_EQ(back + hatch, 40 * 40);
    EXPECT_EQ(pixels.At(99, 150), kWhite);  // nothing outside the shape
    EXPECT_EQ(pixels.At(100, 100), kWhite);  // rounded corner
}

TEST_F(ControlsTest, InsideSolidBorderAndSolidFill) {
    auto& shape = form->Add<runtime::Shape>("screen");
    shape.Move(1500, 1500, 3000, 1500);  // 200 x 100 at (100, 100)
    shape.SetShape(runtime::ShapeRectangle);
    shape.SetBorderStyle(runtime::BorderInsideSolid);
    shape.SetBorderColor(0x000000FF);
    shape.SetFillStyle(runtime::FillSolid);
    shape.SetFillColor(0x00C0C000);
    const auto pixels = Shown();
    // The shape spans columns 100 to 299. An inside border takes its width from the shape's own
    // area, so both end columns are red and column 300 still belongs to the form.
    EXPECT_EQ(pixels.At(100, 150), 0x000000FFu);  // the border's first column is inside
    EXPECT_EQ(pixels.At(299, 150), 0x000000FFu);
    EXPECT_EQ(pixels.At(300, 150), kWhite);
    EXPECT_EQ(pixels.At(200, 150), 0x00C0C000u);
}

TEST_F(ControlsTest, LineHasItsColourAndWidth) {
    auto& line = form->Add<runtime::Line>("Line3");
    // 840 twips is pixel 56, and the line runs from 150 twips (pixel 10) to 400 (part way into
    // pixel 26). Row 18 therefore crosses it well away from both ends.
    line.SetX1(840);
    line.SetX2(840);
    line.SetY1(150);
    line.SetY2(400);
    line.SetBorderColor(0x00000000);
    line.SetBorderWidth(2);
    const auto pixels = Shown();
    int dark = 0;
    // Scans columns 50 to 61 rather than two fixed ones, so the check is on the width and not on
    // which side of column 56 the second column falls.
    for (int x = 50; x < 62; ++x) dark += pixels.At(x, 18) == 0;
    EXPECT_EQ(dark, 2);
    EXPECT_EQ(pixels.At(56, 5), kWhite);  // above its start
    // Height and Left are derived from the end points: 400 - 150 = 250, and 840 for both X values.
    EXPECT_FLOAT_EQ(line.Height(), 250);
    EXPECT_FLOAT_EQ(line.Left(), 840);
}

TEST_F(ControlsTest, LineDefaultsToTheWindowTextColour) {
    auto& line = form->Add<runtime::Line>("Line4");
    // The getter returns the system colour code itself, not the colour it currently resolves to.
    EXPECT_EQ(line.BorderColor(), runtime::SystemColorWindowText);
}

TEST_F(ControlsTest, LabelBackStyleAndAlignment) {
    auto& opaque = form->Add<runtime::Label>("opaque");
    opaque.Move(0, 0, 3000, 450);
    opaque.SetBackColor(0x0000FF00);
    opaque.SetCaption("Tarnvel");
    opaque.SetForeColor(0x00FF0000);
    auto& right = form->Add<runtime::Label>("right");
    right.Move(0, 1500, 3000, 450);
    // Style 0 leaves the back unpainted and alignment 1 puts the text at the right, as the pixel
    // counts below confirm.
    right.SetBackStyle(0);
    right.SetAlignment(1);
    right.SetForeColor(0x00FF0000);
    right.SetCaption("www");
    right.SetToolTipText("Grab the whole screen/display");
    EXPECT_EQ(WidgetOf(right).toolTip().toStdString(), "Grab the whole screen/display");
    EXPECT_EQ(right.ToolTipText(), "Grab the whole screen/display");
    const auto pixels = Shown();
    // 3000 x 450 twips is 200 x 30 pixels, so this is the label's last pixel. The text covers part
    // of the back, hence the looser demand for more than half of the 6000 pixels.
    EXPECT_EQ(pixels.At(199, 29), 0x0000FF00u);  // the back fills the label
    EXPECT_GT(Count(pixels, 0, 0, 200, 30, 0x0000FF00), 200 * 30 / 2);
    // Transparent: the form shows through; right-aligned text sits at the right.
    EXPECT_EQ(Count(pixels, 0, 100, 100, 130, 0x0000FF00), 0);
    // Ink is whatever differs from white, smoothed text edges included, split at the label's
    // middle column. The caption is short enough to fit in the right half.
    int leftInk = 0, rightInk = 0;
    for (int y = 100; y < 130; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixels.At(x, y) != kWhite) (x < 100 ? leftInk : rightInk)++;
    EXPECT_EQ(leftInk, 0);
    EXPECT_GT(rightInk, 10);
}

TEST_F(ControlsTest, FrameHoldsAndHidesItsChildren) {
    auto& frame = form->Add<runtime::Frame>("Frame1");
    frame.Move(1500, 1500, 3000, 1500);
    frame.SetBorderStyle(0);
    frame.SetBackColor(0x00FFFF00);
    auto& inside = frame.Add<runtime::Label>("inside");
    // A child's position counts from its frame: 1500 + 150 = 1650 twips is pixel 110. Its 300
    // twips make 20 pixels, so 129 is its last column and 130 shows the frame again.
    inside.Move(150, 150, 300, 300);  // at (110, 110) on the form
    inside.SetBackColor(0x000000FF);
    auto pixels = Shown();
    EXPECT_EQ(pixels.At(100, 100), 0x00FFFF00u);
    EXPECT_EQ(pixels.At(110, 110), 0x000000FFu);
    EXPECT_EQ(pixels.At(129, 129), 0x000000FFu);
    EXPECT_EQ(pixels.At(130, 130), 0x00FFFF00u);
    // The form finds a control by name even when it was added to a frame and not to the form
    // itself.
    EXPECT_EQ(form->FindControl("inside"), &inside);
    // Only the frame is hidden; the label's own visibility is not touched, yet it must vanish too.
    frame.SetVisible(false);
    pixels = Shown();
    EXPECT_EQ(pixels.At(110, 110), kWhite);
}

TEST_F(ControlsTest, FrameBorderIsDrawnOnlyWhenAsked) {
    auto& frame = form->Add<runtime::Frame>("Frame2");
    frame.Move(0, 0, 3000, 1500);
    frame.SetBackColor(kWhite);
    auto pixels = Shown();
    // Frame and form are both white, so a different colour at the left edge can come only from the
    // border, which is on by default.
    EXPECT_NE(pixels.At(0, 50), kWhite);
    frame.SetBorderStyle(0);
    pixels = Shown();
    EXPECT_EQ(pixels.At(0, 50), kWhite);
}

TEST_F(ControlsTest, ImageShowsItsIconStretchedOrNot) {
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("red.svg").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before SetPicture reads it.
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                           "<rect width='16' height='16' fill='#ff0000'/></svg>";
    auto& image = form->Add<runtime::Image>("Image1");
    image.Move(1500, 1500, 480, 480);  // 32 x 32 at (100, 100)
    image.SetPicture(path);
    auto pixels = Shown();
    EXPECT_EQ(pixels.At(100, 100), 0x000000FFu);
    EXPECT_EQ(pixels.At(115, 115), 0x000000FFu);
    // Unstretched, the picture ends at pixel 115, although the control reaches to 131.
    EXPECT_EQ(pixels.At(120, 120), kWhite);  // its own 16 pixels only
    image.SetStretch(true);
    pixels = Shown();
    EXPECT_EQ(pixels.At(131, 131), 0x000000FFu);
    // A file that cannot be found raises no error here: the old picture goes and the form shows
    // through.
    image.SetPicture("/no/such/icon.svg");
    pixels = Shown();
    EXPECT_EQ(pixels.At(100, 100), kWhite);
}

TEST_F(ControlsTest, CommandButtonClickRunsItsHandler) {
    auto& button = form->Add<runtime::CommandButton>("xButton");
    button.Move(2400, 30, 160, 195);
    button.SetCaption("X");
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    // Called for its effect, to get the button on the screen before the click; the grab is
    // dropped.
    Shown();
    testsupport::Click(button);
    EXPECT_EQ(clicks, 1);
}

struct PointerCase {
    int16_t code;
    Qt::CursorShape shape;
};

class PointerTest : public ControlsTest, public testing::WithParamInterface<PointerCase> {};

// The same icon is set in each case, but only code 99 may turn it into the cursor. The form's
// pointer is set last to show that it leaves the label's own code alone.
TEST_P(PointerTest, CodesGiveTheDesktopsPointers) {
    auto& label = form->Add<runtime::Label>("label");
    label.SetMousePointer(GetParam().code);
    label.SetMouseIcon(runtime::CanClickIcon);
    EXPECT_EQ(WidgetOf(label).cursor().shape(), GetParam().shape);
    form->SetMousePointer(GetParam().code);
    EXPECT_EQ(label.MousePointer(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Pointers, PointerTest,
                         testing::Values(PointerCase{0, Qt::ArrowCursor}, PointerCase{7, Qt::SizeVerCursor},
                                         PointerCase{8, Qt::SizeFDiagCursor}, PointerCase{9, Qt::SizeHorCursor},
                                         PointerCase{15, Qt::SizeAllCursor}, PointerCase{99, Qt::BitmapCursor}));

TEST_F(ControlsTest, CanClickPointerIsOurHand) {
    auto& label = form->Add<runtime::Label>("label");
    label.SetMousePointer(runtime::PointerCustom);
    label.SetMouseIcon(runtime::CanClickIcon);
    const QCursor cursor = WidgetOf(label).cursor();
    // An assertion that stops the test, since a cursor of another shape has no pixmap worth
    // examining below.
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage hand = cursor.pixmap().toImage();
    ASSERT_FALSE(hand.isNull());
    int opaque = 0;
    for (int y = 0; y < hand.height(); ++y)
        for (int x = 0; x < hand.width(); ++x) opaque += qAlpha(hand.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 100);                 // something is drawn
    EXPECT_LT(opaque, hand.width() * hand.height());  // and it is not a square
    // The hot spot is the pixel of the picture that counts as the pointer's position, so it has to
    // move along with a redrawn hand.
    EXPECT_EQ(cursor.hotSpot(), QPoint(11, 2));
}

}  // namespace
