// The fit rule of "Print (page size)" on a printer of a given printable
// area: the page turned to suit the picture first, then the picture scaled
// to the printable width or height with its proportions kept.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "numbers/runtime_error.h"
#include "ole/picture.h"
#include "print/print_picture_to_fit_page.h"
#include "printer_of_area.h"
#include "runtime/printer.h"
#include "runtime/units.h"

namespace tarnvel {
namespace {

using printtest::PictureOfSize;
using printtest::PrinterOfArea;

struct FitCase {
    std::string name;
    float portraitWidth, portraitHeight;  // printable area upright, HIMETRIC
    int32_t pictureWidth, pictureHeight;  // HIMETRIC
    int16_t scaleMode;
    int16_t orientation;                  // chosen
    double printedWidth, printedHeight;   // HIMETRIC
};

class FitToPage : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToPage, TurnsThePageAndFillsTheWidthOrTheHeight) {
    const FitCase& fit = GetParam();
    PrinterOfArea printer(fit.portraitWidth, fit.portraitHeight, fit.scaleMode);
    PrintPictureToFitPage(printer, PictureOfSize(fit.pictureWidth, fit.pictureHeight));

    ASSERT_EQ(printer.orientationsSet, std::vector<int16_t>{fit.orientation}) << "set once, before anything is read";
    ASSERT_EQ(printer.painted.size(), 1u);
    const PrinterOfArea::Painted& painted = printer.painted[0];
    EXPECT_EQ(painted.x, 0);
    EXPECT_EQ(painted.y, 0);
    EXPECT_NEAR(printer.Himetric(painted.width), fit.printedWidth, 0.05);
    EXPECT_NEAR(printer.Himetric(painted.height), fit.printedHeight, 0.05);
    EXPECT_EQ(printer.jobEnds, std::vector<std::string>{"EndDoc"}) << "the given printer's job is ended, once";
}

INSTANTIATE_TEST_SUITE_P(
    PrintableAreas, FitToPage,
    ::testing::Values(
        // 250 mm x 180 mm turned, a picture twice as wide as high: ratio 2 >= 1.39.
        FitCase{"WideOnLandscapeFillsTheWidth", 18000, 25000, 20000, 10000, 1, 2, 25000, 12500},
        // 180 mm x 250 mm, a picture half as wide as high: ratio 0.5 < 0.72.
        FitCase{"TallOnPortraitFillsTheHeight", 18000, 25000, 10000, 20000, 1, 1, 12500, 25000},
        FitCase{"SquareIsPortrait", 18000, 25000, 5000, 5000, 1, 1, 18000, 18000},
        FitCase{"AHairWiderThanHighIsLandscape", 18000, 25000, 10001, 10000, 1, 2, 18000 * 10001.0 / 10000, 18000},
        FitCase{"InPrinterPixels", 18000, 25000, 20000, 10000, 3, 2, 25000, 12500},
        FitCase{"InHimetric", 18000, 25000, 10000, 20000, 8, 1, 12500, 25000},
        FitCase{"RatioOfThePageFillsBoth", 18000, 25000, 25000, 18000, 8, 2, 25000, 18000}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(FitToPageRule, APictureWithNoWidthOrHeightOrNoneAtAllRaisesBeforeAnythingIsPainted) {
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {5000, 0}, {0, 5000}}) {
        PrinterOfArea printer(18000, 25000, 1);
        EXPECT_THROW(PrintPictureToFitPage(printer, PictureOfSize(width, height)), platform::RuntimeError)
            << width << " x " << height;
        EXPECT_TRUE(printer.painted.empty());
    }
    PrinterOfArea printer(18000, 25000, 1);
    EXPECT_THROW(PrintPictureToFitPage(printer, ole::PictureRef()), platform::RuntimeError);
    EXPECT_TRUE(printer.orientationsSet.empty());
    EXPECT_TRUE(printer.painted.empty());
}

TEST(FitToPageRule, APrinterWithNoPrintableHeightRaisesInsteadOfDividingByZero) {
    PrinterOfArea printer(18000, 0, 8);
    try {
        PrintPictureToFitPage(printer, PictureOfSize(10000, 20000));
        ADD_FAILURE() << "no failure raised";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 11);
    }
    EXPECT_TRUE(printer.painted.empty());
}

// A page that was not painted is not reported as printed, and its job is
// dropped on the printer given rather than left open for the next print.
TEST(FitToPageRule, AFailureWhilePaintingReachesTheCommandAndDropsTheGivenPrintersJob) {
    PrinterOfArea printer(18000, 25000, 1);
    printer.failPainting = true;
    EXPECT_THROW(PrintPictureToFitPage(printer, PictureOfSize(20000, 10000)), platform::RuntimeError);
    EXPECT_EQ(printer.orientationsSet, std::vector<int16_t>{2});
    EXPECT_EQ(printer.jobEnds, std::vector<std::string>{"KillDoc"});
}

// What a user reads of a picture that cannot be fitted says so, without the
// runtime's own numbers or texts.
TEST(FitToPageRule, APictureThatCannotBeFittedRaisesASentenceAndItsCause) {
    const struct {
        ole::PictureRef picture;
        float printableHeight;
        const char* cause;
    } cases[] = {
        {ole::PictureRef(), 25000, "There is no picture."},
        {PictureOfSize(5000, 0), 25000, "The picture has no width or height."},
        {PictureOfSize(10000, 20000), 0, "The printer gives no printable area."},
    };
    for (const auto& c : cases) {
        PrinterOfArea printer(18000, c.printableHeight, 8);
        try {
            PrintPictureToFitPage(printer, c.picture);
            ADD_FAILURE() << "no failure raised for " << c.cause;
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Sentence(), "The picture could not be printed.");
            EXPECT_EQ(error.Cause(), c.cause);
        }
        EXPECT_TRUE(printer.painted.empty());
        EXPECT_TRUE(printer.jobEnds.empty()) << "no job was opened: " << c.cause;
    }
}

}  // namespace
}  // namespace tarnvel
