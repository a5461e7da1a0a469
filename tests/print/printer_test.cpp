// The runtime's Printer on the real test printer: sizes and units, a job
// that opens with the first picture and ends with EndDoc, and failures.

#include <gtest/gtest.h>

#include <cmath>

#include "numbers/runtime_error.h"
#include "print_fixture.h"
#include "support/gui_test.h"

namespace printtest {
namespace {


// The checks build on each other: width and height are taken upright in twips and compared again
// after the turn to landscape.
TEST_F(PrintingTest, ReportsThePrintableAreaPerOrientationInEachUnit) {
    runtime::PrinterObject& printer = runtime::Printer();
    EXPECT_EQ(printer.ScaleMode(), runtime::ScaleTwips);
    EXPECT_EQ(printer.Orientation(), runtime::PrinterPortrait);
    const float width = printer.ScaleWidth();
    const float height = printer.ScaleHeight();
    // A point is 20 twips, so the tolerance is one point.
    EXPECT_NEAR(width, kSheetWidthPoints * 20, 20);
    EXPECT_NEAR(height, kSheetHeightPoints * 20, 20);

    // Pixels are the printer's dots, the same across and down.
    const float dotsPerInch = printer.ScaleX(1440, runtime::ScaleTwips, runtime::ScalePixels);
    // 1440 twips are one inch, so converting them to pixels gives the resolution without the test
    // having to know the printer.
    EXPECT_GE(dotsPerInch, 72);
    EXPECT_FLOAT_EQ(printer.ScaleY(1440, runtime::ScaleTwips, runtime::ScalePixels), dotsPerInch);
    EXPECT_FLOAT_EQ(printer.ScaleY(dotsPerInch, runtime::ScalePixels, runtime::ScaleTwips), 1440);
    // 2540 HIMETRIC units are also one inch, hence 1440 twips.
    EXPECT_NEAR(printer.ScaleX(2540, runtime::ScaleHimetric, runtime::ScaleTwips), 1440, 0.01);

    printer.SetOrientation(runtime::PrinterLandscape);
    EXPECT_EQ(printer.Orientation(), runtime::PrinterLandscape);
    // Turning the page swaps its sides, so the landscape width must equal the upright height.
    EXPECT_FLOAT_EQ(printer.ScaleWidth(), height);
    EXPECT_FLOAT_EQ(printer.ScaleHeight(), width);

    printer.SetScaleMode(runtime::ScalePixels);
    // Points divided by 72 give inches. The page is still in landscape, so its width comes from
    // the sheet's height.
    EXPECT_NEAR(printer.ScaleWidth(), kSheetHeightPoints / 72 * dotsPerInch, 2);
    printer.SetScaleMode(runtime::ScaleHimetric);
    EXPECT_NEAR(printer.ScaleHeight(), kSheetWidthPoints / 72 * 2540, 30);

    // Both values are refused, and the two getters below show that a refused value leaves the
    // earlier setting in place.
    EXPECT_THROW(printer.SetOrientation(3), platform::RuntimeError);
    EXPECT_THROW(printer.SetScaleMode(0), platform::RuntimeError);
    EXPECT_EQ(printer.Orientation(), runtime::PrinterLandscape);
    EXPECT_EQ(printer.ScaleMode(), runtime::ScaleHimetric);
}

TEST_F(PrintingTest, EndDocWithoutAJobPrintsNothing) {
    runtime::Printer().SetOrientation(runtime::PrinterLandscape);
    // Setting the orientation and measuring the page must not open a job, so both calls to EndDoc
    // find nothing to send.
    EXPECT_GT(runtime::Printer().ScaleWidth(), 0);
    runtime::Printer().EndDoc();
    runtime::Printer().EndDoc();
    EXPECT_TRUE(NothingPrinted());
}

// Checked at three levels: the size of the sheet, the image as stored in the PDF, and the page as
// rendered.
TEST_F(PrintingTest, PrintsThePictureAtItsOwnSizeSharplyAtTheTopLeft) {
    const ole::PictureRef picture = testsupport::MakePicture(200, 100, Checker);
    runtime::Printer().PaintPicture(picture, 0, 0);
    runtime::Printer().EndDoc();

    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::optional<PdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
    EXPECT_EQ(info->rotation, 0);
    EXPECT_NEAR(info->widthPoints, kSheetWidthPoints, 1);
    EXPECT_NEAR(info->heightPoints, kSheetHeightPoints, 1);

    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 200);
    EXPECT_EQ(images[0].height, 100);
    // Own size means one picture pixel per screen pixel: at 96 to the inch, 200 pixels come to
    // about 2.08 inches.
    EXPECT_NEAR(images[0].xPpi, kScreenDotsPerInch, 1);
    EXPECT_NEAR(images[0].yPpi, kScreenDotsPerInch, 1);
    // Without interpolation a viewer is not asked to smooth the pixels when it enlarges them.
    EXPECT_EQ(images[0].interpolate, "no");

    // The PDF holds the grab's own pixels, unchanged.
    const std::optional<PageRender> stored = ExtractFirstImage(pdf, scratch.string());
    ASSERT_TRUE(stored);
    // The stored image has been through no scaling, so not one pixel may differ.
    EXPECT_EQ(CountDifferences(*stored, 0, 0, 200, 100, Checker), 0);

    // At the screen's resolution the page shows it at the printable area's top-left, 200 x 100.
    const std::optional<PageRender> render = RenderFirstPage(pdf, 96, scratch.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    // HIMETRIC rounds the size to 0.01 mm: the last row and column may touch one more pixel.
    EXPECT_NEAR(ink.Width(), 200, 1);
    EXPECT_NEAR(ink.Height(), 100, 1);
    // The rendered page is compared at cell centres, since rounding may shift the edges of cells
    // by a pixel.
    EXPECT_EQ(CountCellCentreDifferences(*render, 0, 0, 200, 100, Checker), 0);
}

TEST_F(PrintingTest, APictureLargerThanThePageIsCutAtTheEdgeNotScaled) {
    // 1000 x 1300 screen pixels: 10.4 x 13.5 inches, more than A4 either way.
    const ole::PictureRef picture = testsupport::MakePicture(1000, 1300, Checker);
    runtime::Printer().PaintPicture(picture, 0, 0);
    runtime::Printer().EndDoc();

    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(ReadPdfInfo(pdf)->pages, 1);
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].xPpi, kScreenDotsPerInch, 1) << "kept at its own size";
    EXPECT_NEAR(images[0].yPpi, kScreenDotsPerInch, 1);
    // The cast drops the fraction, which is part of why the size checks below allow two pixels
    // more.
    const int sheetWidthPixels = static_cast<int>(kSheetWidthPoints / 72 * kScreenDotsPerInch);
    const int sheetHeightPixels = static_cast<int>(kSheetHeightPoints / 72 * kScreenDotsPerInch);
    EXPECT_LE(images[0].width, sheetWidthPixels + 2) << "only what reaches the page goes to the printer";
    EXPECT_LE(images[0].height, sheetHeightPixels + 2);

    const std::optional<PageRender> render = RenderFirstPage(pdf, 96, scratch.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    // The box's right edge is inclusive, so a full page ends at width - 1; one column may be
    // missing.
    EXPECT_GE(ink.right, render->width - 2) << "the picture reaches the page's right edge";
    EXPECT_GE(ink.bottom, render->height - 2);
    // Stopping ten pixels short of the sheet's size keeps the cut edges out of the comparison.
    EXPECT_EQ(CountCellCentreDifferences(*render, 0, 0, sheetWidthPixels - 10, sheetHeightPixels - 10, Checker), 0)
        << "the page shows the picture's top-left part, pixel for pixel";
}

TEST_F(PrintingTest, AStretchedPictureFillsTheRectangleWithItsOwnPixels) {
    const ole::PictureRef picture = testsupport::MakePicture(120, 80, Checker);
    runtime::PrinterObject& printer = runtime::Printer();
    // 1 inch in, half an inch down; 5 x 2 inches.
    printer.PaintPicture(picture, 1440, 720, 5 * 1440, 2 * 1440);
    printer.EndDoc();

    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 120) << "stretched on the page, not resampled";
    EXPECT_EQ(images[0].height, 80);
    // 120 pixels over 5 inches are 24 to the inch, and 80 over 2 inches are 40. The two differ
    // because the rectangle does not keep the picture's proportions.
    EXPECT_NEAR(images[0].xPpi, 120 / 5.0, 0.5);
    EXPECT_NEAR(images[0].yPpi, 80 / 2.0, 0.5);
    EXPECT_EQ(images[0].interpolate, "no");

    // At 72 dots per inch one pixel is one point: the offsets of 1440 and 720 twips become 72 and
    // 36 pixels, and the size becomes 360 x 144.
    const std::optional<PageRender> render = RenderFirstPage(pdf, 72, scratch.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    EXPECT_NEAR(ink.left, 72, 1);
    EXPECT_NEAR(ink.top, 36, 1);
    EXPECT_NEAR(ink.Width(), 5 * 72, 1);
    EXPECT_NEAR(ink.Height(), 2 * 72, 1);
}

TEST_F(PrintingTest, PalettePicturesPrintInTheirColourTablesColours) {
    // An 8-bit picture as a palette display gives: index = x / 10 % 4.
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Indexed8, 40, 20);
    ASSERT_TRUE(bitmap);
    // Each entry is red, green, blue and flags, so the four are red, green, blue and yellow.
    gdi::PALETTEENTRY colours[4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 0, 0}};
    ASSERT_TRUE(gdi::SetBitmapColourTable(bitmap, colours, 4));
    gdi::PixelBuffer pixels;
    ASSERT_TRUE(gdi::GetBitmapPixels(bitmap, pixels));
    for (int32_t y = 0; y < 20; ++y) {
        // Gives four bands of ten columns: x = 25 gives index 2, which is blue.
        for (int32_t x = 0; x < 40; ++x) pixels.Row(y)[x] = static_cast<uint8_t>(x / 10 % 4);
    }
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof description;
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    void* created = nullptr;
    // The true argument hands the bitmap over to the picture, so the test does not delete it
    // itself.
    ASSERT_EQ(ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &created), ole::S_OK);
    // Adopt takes over the reference that creation returned; adding another would leave the
    // picture alive for good.
    const ole::PictureRef picture = ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(created));

    runtime::Printer().PaintPicture(picture, 0, 0);
    runtime::Printer().EndDoc();
    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    const std::optional<PageRender> stored = ExtractFirstImage(pdf, scratch.string());
    ASSERT_TRUE(stored);
    // The loop below reads 40 columns, so a narrower image must stop the test here.
    ASSERT_EQ(stored->width, 40);
    // The same colours in the same order as the table, packed as 0x00RRGGBB.
    const uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    // One row is enough, since the index depends on x alone.
    for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(stored->At(x, 10), expected[x / 10 % 4]) << "column " << x;
}

// Covers a missing picture and a negative width. The EndDoc that follows would send a job if
// either failed call had opened one.
TEST_F(PrintingTest, PaintingNoPictureRaisesAndOpensNoJob) {
    try {
        runtime::Printer().PaintPicture(ole::PictureRef(), 0, 0);
        ADD_FAILURE() << "no failure raised";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), runtime::ErrorInvalidPicture);
    }
    EXPECT_THROW(runtime::Printer().PaintPicture(testsupport::MakePicture(4, 4, Checker), 0, 0, -10, 10),
                 platform::RuntimeError);
    runtime::Printer().EndDoc();
    EXPECT_TRUE(NothingPrinted());
}

TEST_F(PrintingTest, TwoPicturesBeforeEndDocShareOnePage) {
    runtime::PrinterObject& printer = runtime::Printer();
    printer.PaintPicture(testsupport::MakePicture(50, 50, Checker), 0, 0);
    // 2880 twips are two inches. A picture 50 pixels wide takes about half an inch at the screen's
    // resolution, so the two do not overlap.
    printer.PaintPicture(testsupport::MakePicture(50, 50, Checker), 2880, 0);
    printer.EndDoc();
    const std::string pdf = OnePrintedPdf();
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(ReadPdfInfo(pdf)->pages, 1);
    // Two images on one page show that the second picture joined the open job, neither starting a
    // new page nor replacing the first.
    EXPECT_EQ(ListImages(pdf).size(), 2u);
}

}  // namespace
}  // namespace printtest
