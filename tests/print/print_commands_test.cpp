// "Print" and "Print (page size)" on the view's image, printed on the test
// printer and read back with poppler's tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "print/print_commands.h"
#include "print/print_picture_to_fit_page.h"
#include "print_fixture.h"
#include "runtime/form.h"
#include "runtime/message_box.h"
#include "runtime/picture_box.h"
#include "support/gui_test.h"

namespace printtest {
namespace {

// Shows checker pictures in a form's picture box, prints them, and measures the resulting PDF:
// page count, orientation, image size and pixels. The fixture opens the form, ShowGrab fills the
// view, the print call runs, and OnePrintedPdf then waits for the job carrying the test's title.
// Two parameterized suites repeat the checks over picture sizes, one for prints cut at the page
// edge and one for prints fitted to the page. HandedPrinter forwards to the shared runtime
// printer, so its jobs are found by the same title. Message boxes are collected by an answerer
// that is created before the print command runs.
constexpr char kFailedPrintText[] =
    "An unexpected error occurred. The printer may be out of paper or the default printer may not be available";

class ViewForm : public runtime::Form {
public:
    ViewForm() : Form("ViewForm") {
        SetClientSize(9000, 7000);
        // With no border and automatic sizing the box follows its picture, which ShowGrab counts
        // on when it expects Image() to be exactly as wide as the picture it set.
        pictureView.SetBorderStyle(0);
        pictureView.SetAutoRedraw(true);
        pictureView.SetAutoSize(true);
    }
    // This initializer runs after the Form base is built and before the constructor body, so the
    // body can already set the box up. The member is a plain reference, so it must not be used
    // once the form is gone.
    runtime::PictureBox& pictureView = Add<runtime::PictureBox>("pictureView");
};

class PrintCommandsTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check a window
        // would still be opened for a test that is not going to run.
        if (IsSkipped()) return;
        form = std::make_unique<ViewForm>();
        form->Show();
        testsupport::ProcessEvents();
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when form is still null. The form goes before
        // the base class resets the printer and the application title.
        if (form) form->Unload();
        form.reset();
        testsupport::ProcessEvents();
        PrintingTest::TearDown();
    }
    void ShowGrab(int32_t width, int32_t height) {
        form->pictureView.SetPicture(testsupport::MakePicture(width, height, Checker));
        // A failed assertion here leaves this helper and marks the test as failed, but does not
        // return from the calling test.
        ASSERT_EQ(testsupport::PictureSize(form->pictureView.Image()).width, width);
    }
    // The view's image is as it was.
    void ExpectViewUnchanged(int32_t width, int32_t height) {
        const ole::PictureRef shown = form->pictureView.Image();
        ASSERT_EQ(testsupport::PictureSize(shown).width, width);
        ASSERT_EQ(testsupport::PictureSize(shown).height, height);
        // One pixel stands for the content: 15/10 + 5/10 is 1 + 0, which is odd, so it must be
        // red. The picture has to be at least 16 by 6 pixels for this probe.
        EXPECT_EQ(testsupport::PicturePixel(shown, 15, 5), Checker(15, 5));
    }

    std::unique_ptr<ViewForm> form;
};

TEST_F(PrintCommandsTest, PrintGivesOnePageWithTheImageAtItsOwnSizeAndNoMessage) {
    ShowGrab(300, 150);
    // Both counts are taken after ShowGrab, so the view's own picture is part of the baseline and
    // a difference afterwards comes from the printing.
    const int32_t picturesBefore = ole::CountLivePictures();
    const int32_t objectsBefore = gdi::CountLiveObjects().Total();
    testsupport::MessageBoxAnswerer answerer;
    tarnvel::PrintNormal(form->pictureView);
    EXPECT_TRUE(answerer.Messages().empty());
    EXPECT_EQ(ole::CountLivePictures(), picturesBefore) << "the printed copy of the view is released";
    EXPECT_EQ(gdi::CountLiveObjects().Total(), objectsBefore);

    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::optional<PdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
    EXPECT_EQ(info->rotation, 0);
    EXPECT_LT(info->widthPoints, info->heightPoints) << "not turned";
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 300);
    EXPECT_EQ(images[0].height, 150);
    // The resolution shows the size on paper: 300 pixels at 96 per inch are 3.125 inches, or 225
    // of the sheet's 595 points.
    EXPECT_NEAR(images[0].xPpi, kScreenDotsPerInch, 1);

    // Rendering at the screen's 96 dots per inch gives one render pixel for each picture pixel, so
    // ink sizes and cell positions compare without conversion.
    const std::optional<PageRender> render = RenderFirstPage(pdf, 96, scratch.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    EXPECT_NEAR(ink.Width(), 300, 1);
    EXPECT_NEAR(ink.Height(), 150, 1);
    // This compares the centres of 30 by 15 cells, 450 pixels, and allows no difference.
    EXPECT_EQ(CountCellCentreDifferences(*render, 0, 0, 300, 150, Checker), 0);
    ExpectViewUnchanged(300, 150);
}

// "Print" of a picture larger than the page: the page holds what fits, from
// its top-left, and one message says what was cut and how to fit it all.
struct CutCase {
    const char* name;
    int32_t width, height;  // screen pixels
    // Holds just the first line of the expected text, as the test appends kFitsIt. A null pointer
    // selects the branch that expects no message.
    const char* message;    // none for a picture the page holds
};

// WithParamInterface adds GetParam without bringing in a second Test base, so the fixture's form
// and printer handling can be reused.
class PrintCutTest : public PrintCommandsTest, public ::testing::WithParamInterface<CutCase> {};

constexpr char kFitsIt[] = "\nPrint (page size) fits the whole picture on the page.";

TEST_P(PrintCutTest, PrintsWhatFitsThenSaysOnceWhatWasNotPrinted) {
    const CutCase& cut = GetParam();
    ShowGrab(cut.width, cut.height);
    testsupport::MessageBoxAnswerer answerer;
    tarnvel::PrintNormal(form->pictureView);
    if (cut.message) {
        ASSERT_EQ(answerer.Messages().size(), 1u) << "one message";
        EXPECT_EQ(answerer.Messages()[0].text, std::string(cut.message) + kFitsIt);
        EXPECT_EQ(answerer.Messages()[0].caption, runtime::App().Title());
        EXPECT_EQ(answerer.Messages()[0].icon, runtime::MsgExclamation);
    } else {
        EXPECT_TRUE(answerer.Messages().empty());
    }

    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::optional<PdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
    EXPECT_LT(info->widthPoints, info->heightPoints) << "not turned";
    // The A4 page at 96 dots per inch is 793.7 x 1122.5 screen pixels; a pixel
    // the edge goes through is printed in part.
    const double pageWidth = kSheetWidthPoints / 72 * kScreenDotsPerInch;
    // The sheet constants give 793.33 by 1122.67 pixels. A 793 by 1122 picture therefore takes the
    // exact-size branches below, and one of 794 by 1123 takes both cut branches.
    const double pageHeight = kSheetHeightPoints / 72 * kScreenDotsPerInch;
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].xPpi, kScreenDotsPerInch, 1) << "at its own size, not shrunk";
    EXPECT_NEAR(images[0].yPpi, kScreenDotsPerInch, 1);
    // Each direction is judged by itself. A 959 by 400 picture must come out about 793 pixels
    // wide, yet exactly 400 high.
    if (cut.width > pageWidth) {
        EXPECT_NEAR(images[0].width, pageWidth, 1) << "cut at the right edge";
    } else {
        EXPECT_EQ(images[0].width, cut.width);
    }
    if (cut.height > pageHeight) {
        EXPECT_NEAR(images[0].height, pageHeight, 1) << "cut at the bottom edge";
    } else {
        EXPECT_EQ(images[0].height, cut.height);
    }

    // What is printed is the picture's own top-left part, cell for cell.
    const std::optional<PageRender> render = RenderFirstPage(pdf, 96, scratch.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    // A cut picture reaches as far as the render does, a smaller one as far as its own edge.
    const int32_t shownWidth = std::min(cut.width, render->width), shownHeight = std::min(cut.height, render->height);
    EXPECT_NEAR(ink.Width(), shownWidth, 1);
    EXPECT_NEAR(ink.Height(), shownHeight, 1);
    // The last 10 pixels on the right and at the bottom are left out, so cells the page edge may
    // run through are not compared. For a height of 400 the last centre checked is at 385.
    EXPECT_EQ(CountCellCentreDifferences(*render, 0, 0, shownWidth - 10, shownHeight - 10, Checker), 0);
    ExpectViewUnchanged(cut.width, cut.height);
}

// The last two cases sit on either side of the page limit, one pixel apart in both directions. The
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PrintCutTest,
    ::testing::Values(
        CutCase{"WiderThanThePage", 959, 400,
                "The picture is wider than the page: the part beyond the page's right edge was not printed."},
        CutCase{"TallerThanThePage", 300, 1300,
                "The picture is taller than the page: the part beyond the page's bottom edge was not printed."},
        CutCase{"LargerThanThePage", 1000, 1200,
                "The picture is larger than the page: the parts beyond the page's right and bottom edges were not "
                "printed."},
        CutCase{"OnePixelTooWideAndTall", 794, 1123,
                "The picture is larger than the page: the parts beyond the page's right and bottom edges were not "
                "printed."},
        CutCase{"FillingThePage", 793, 1122, nullptr}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

struct FitCase {
    const char* name;
    int32_t width, height;  // screen pixels
    // The expected orientation: set for the cases wider than they are high, while the square one
    // counts as portrait.
    bool landscape;
};

class PrintToFitTest : public PrintCommandsTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PrintToFitTest, GivesExactlyOnePageTurnedToSuitWithTheImageFittedInProportion) {
    const FitCase& fit = GetParam();
    ShowGrab(fit.width, fit.height);
    const int32_t picturesBefore = ole::CountLivePictures();
    const int32_t objectsBefore = gdi::CountLiveObjects().Total();
    testsupport::MessageBoxAnswerer answerer;
    tarnvel::PrintToFit(form->pictureView);
    EXPECT_TRUE(answerer.Messages().empty());
    EXPECT_EQ(ole::CountLivePictures(), picturesBefore);
    EXPECT_EQ(gdi::CountLiveObjects().Total(), objectsBefore);

    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::optional<PdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1) << "the second EndDoc adds no page";
    // A landscape page may come as a wide sheet (a wide media box or a turn), or,
    // as paper comes out of a printer, as an upright sheet with the content turned.
    const bool turned = (info->rotation % 180) != 0;
    // A quarter turn swaps the sides. An upright 595 by 842 box with a rotation of 90 counts as
    // wide, and so does an 842 by 595 box with none.
    const bool sheetWide = (info->widthPoints > info->heightPoints) != turned;
    if (!fit.landscape) {
        EXPECT_FALSE(sheetWide) << "portrait";
    }
    const double pageWidthPoints = fit.landscape ? kSheetHeightPoints : kSheetWidthPoints;
    const double pageHeightPoints = fit.landscape ? kSheetWidthPoints : kSheetHeightPoints;

    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    // The PDF must hold the picture's full pixel grid. Scaling shows in the pixels per inch
    // instead.
    EXPECT_EQ(images[0].width, fit.width) << "scaled on the page, not resampled";
    EXPECT_EQ(images[0].height, fit.height);
    EXPECT_NEAR(images[0].xPpi, images[0].yPpi, 0.5) << "proportions kept";
    const double pictureRatio = double(fit.width) / fit.height;
    const double pageRatio = pageWidthPoints / pageHeightPoints;
    // The side that reaches the page edge first sets the scale. On the 842 by 595 landscape page,
    // 400 by 200 has ratio 2 against 1.415, so it prints 842 wide and 421 high; 300 by 250 has
    // ratio 1.2, so it fills the height of 595 and prints 714 wide.
    const double printedWidth =  // points
        pictureRatio >= pageRatio ? pageWidthPoints : pageHeightPoints * pictureRatio;
    const double printedHeight = printedWidth / pictureRatio;
    // Only a landscape page gives a wide picture the sheet's long side.
    EXPECT_NEAR(images[0].xPpi, fit.width / (printedWidth / 72), 0.5);

    // At 72 dots per inch one render pixel is one point, so the ink box compares directly with the
    // printed size.
    const std::optional<PageRender> render = RenderFirstPage(pdf, 72, scratch.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    if (fit.landscape && !sheetWide) {
        // Turned a quarter onto the upright sheet, from one of its corners.
        EXPECT_TRUE(ink.left == 0 || ink.right >= render->width - 1) << ink.left << ".." << ink.right;
        EXPECT_TRUE(ink.top == 0 || ink.bottom >= render->height - 1) << ink.top << ".." << ink.bottom;
        // After the quarter turn the picture's width runs down the sheet, so the two expected
        // sizes change places.
        EXPECT_NEAR(ink.Height(), printedWidth, 2);
        EXPECT_NEAR(ink.Width(), printedHeight, 2);
    } else {
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.top, 0);
        EXPECT_NEAR(ink.Width(), printedWidth, 2);
        EXPECT_NEAR(ink.Height(), printedHeight, 2);
    }
    ExpectViewUnchanged(fit.width, fit.height);
}

// Both orientations are covered with a picture limited by the page's width and with one limited by
// its height.
INSTANTIATE_TEST_SUITE_P(Pictures, PrintToFitTest,
                         ::testing::Values(FitCase{"WideIsLandscapeFilledAcross", 400, 200, true},
                                           FitCase{"LessWideIsLandscapeFilledDown", 300, 250, true},
                                           FitCase{"TallIsPortrait", 100, 400, false},
                                           FitCase{"SquareIsPortrait", 200, 200, false},
                                           FitCase{"WiderThanThePageIsPortraitFilledAcross", 160, 200, false}),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// The runtime's Printer under another name, as a caller may hand the fit
// rule any printer: it counts the jobs ended through it, and can fail once
// the picture is on the page.
class HandedPrinter final : public runtime::PrinterObject {
public:
    int endDocs = 0;
    int killDocs = 0;
    // The exception comes after the real painting, so the shared printer already holds page
    // content that the caller has to drop.
    bool failAfterPainting = false;

    int16_t Orientation() const override { return runtime::Printer().Orientation(); }
    void SetOrientation(int16_t orientation) override { runtime::Printer().SetOrientation(orientation); }
    int16_t ScaleMode() const override { return runtime::Printer().ScaleMode(); }
    void SetScaleMode(int16_t scaleMode) override { runtime::Printer().SetScaleMode(scaleMode); }
    float ScaleWidth() override { return runtime::Printer().ScaleWidth(); }
    float ScaleHeight() override { return runtime::Printer().ScaleHeight(); }
    float ScaleX(float width, int16_t from, int16_t to) override { return runtime::Printer().ScaleX(width, from, to); }
    float ScaleY(float height, int16_t from, int16_t to) override {
        return runtime::Printer().ScaleY(height, from, to);
    }
    // Both overloads can fail, so the failure does not depend on which one the fit function calls.
    void PaintPicture(const ole::PictureRef& picture, float x, float y) override {
        runtime::Printer().PaintPicture(picture, x, y);
        if (failAfterPainting) throw std::bad_alloc();
    }
    void PaintPicture(const ole::PictureRef& picture, float x, float y, float width, float height) override {
        runtime::Printer().PaintPicture(picture, x, y, width, height);
        if (failAfterPainting) throw std::bad_alloc();
    }
    void EndDoc() override {
        // Counted before forwarding, so an EndDoc that throws still shows up in the count.
        ++endDocs;
        runtime::Printer().EndDoc();
    }
    void KillDoc() noexcept override {
        ++killDocs;
        runtime::Printer().KillDoc();
    }
};

TEST_F(PrintCommandsTest, TheFitOnAHandedPrinterEndsThatPrintersJob) {
    ShowGrab(200, 100);
    HandedPrinter printer;
    tarnvel::PrintPictureToFitPage(printer, form->pictureView.Image());
    // The PDF alone could not tell whether the job was ended through the printer passed in or
    // directly on the shared one; this count does.
    EXPECT_EQ(printer.endDocs, 1);
    EXPECT_EQ(printer.killDocs, 0);
    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 200);
}

// A painting that fails once its page is open drops that job: the next print
// is a page of its own, not the failed one with a second picture on it.
TEST_F(PrintCommandsTest, AFitThatFailsOnItsPageDropsTheJobAndTheNextPrintIsAPageOfItsOwn) {
    ShowGrab(200, 100);
    HandedPrinter printer;
    printer.failAfterPainting = true;
    EXPECT_THROW(tarnvel::PrintPictureToFitPage(printer, form->pictureView.Image()), std::bad_alloc);
    EXPECT_EQ(printer.killDocs, 1);
    EXPECT_EQ(printer.endDocs, 0);

    // A size other than the failed 200 by 100 makes it clear which picture reached the page. The
    // printer is not reset in between, so anything left from the failed job would show.
    ShowGrab(60, 40);
    testsupport::MessageBoxAnswerer answerer;
    tarnvel::PrintNormal(form->pictureView);
    EXPECT_TRUE(answerer.Messages().empty());
    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u) << "the failed page's picture is not on it";
    EXPECT_EQ(images[0].width, 60);
    EXPECT_EQ(images[0].height, 40);
}

TEST_F(PrintCommandsTest, AnEmptyViewSaysThereIsNothingToPrintForEitherCommandAndPrintsNothing) {
    // The view's empty state: no picture and a client area of nothing.
    form->pictureView.SetPicture(ole::PictureRef());
    form->pictureView.SetWidth(1);
    form->pictureView.SetHeight(1);
    ASSERT_FALSE(form->pictureView.Image());

    const int32_t picturesBefore = ole::CountLivePictures();
    // Each round has its own answerer, so the expected count of one message applies to that
    // command alone.
    for (auto command : {&tarnvel::PrintNormal, &tarnvel::PrintToFit}) {
        testsupport::MessageBoxAnswerer answerer;
        command(form->pictureView);
        EXPECT_EQ(ole::CountLivePictures(), picturesBefore);
        ASSERT_EQ(answerer.Messages().size(), 1u);
        EXPECT_EQ(answerer.Messages()[0].text, "There is no picture to print yet.");
        EXPECT_EQ(answerer.Messages()[0].caption, runtime::App().Title());
        EXPECT_EQ(answerer.Messages()[0].icon, runtime::MsgExclamation);
    }
    // This has to come before the print below, whose PDF carries the same title and would be found
    // here.
    EXPECT_TRUE(NothingPrinted());

    // The program goes on: a grab shown afterwards prints.
    ShowGrab(60, 40);
    testsupport::MessageBoxAnswerer answerer;
    tarnvel::PrintNormal(form->pictureView);
    EXPECT_TRUE(answerer.Messages().empty());
    EXPECT_FALSE(OnePrintedPdf().empty());
}

}  // namespace
}  // namespace printtest
