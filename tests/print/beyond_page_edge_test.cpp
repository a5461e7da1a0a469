// Which edges of the page cut a picture printed at its own size from the
// printable area's top-left, on a printer of a given printable area, in the
// page's orientation and whatever the printer's scale mode.

#include <gtest/gtest.h>

#include <string>

#include "print/beyond_page_edge.h"
#include "printer_of_area.h"
#include "runtime/printer.h"

namespace tarnvel {
namespace {

using printtest::PictureOfSize;
using printtest::PrinterOfArea;

struct EdgeCase {
    std::string name;
    int32_t pictureWidth, pictureHeight;  // HIMETRIC
    int16_t orientation;
    int16_t scaleMode;
    bool right, bottom;  // cut there
};

class PartsBeyondThePage : public ::testing::TestWithParam<EdgeCase> {};

// A4's printable area, 210 x 297 mm upright.
TEST_P(PartsBeyondThePage, AreTheEdgesThePictureReachesPast) {
    const EdgeCase& edge = GetParam();
    PrinterOfArea printer(21000, 29700, edge.scaleMode);
    printer.SetOrientation(edge.orientation);
    const BeyondPageEdge beyond = PartsBeyondPage(printer, PictureOfSize(edge.pictureWidth, edge.pictureHeight));
    EXPECT_EQ(beyond.right, edge.right);
    EXPECT_EQ(beyond.bottom, edge.bottom);
    EXPECT_EQ(beyond.Any(), edge.right || edge.bottom);
    EXPECT_TRUE(printer.painted.empty()) << "measured, not painted";
}

// A screen pixel at 96 dots per inch is 26.5 HIMETRIC.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PartsBeyondThePage,
    ::testing::Values(EdgeCase{"WellInside", 10000, 10000, 1, 1, false, false},
                      EdgeCase{"ExactlyThePage", 21000, 29700, 1, 1, false, false},
                      EdgeCase{"APixelWider", 21027, 10000, 1, 1, true, false},
                      EdgeCase{"APixelTaller", 10000, 29727, 1, 1, false, true},
                      EdgeCase{"WiderAndTaller", 25000, 35000, 1, 1, true, true},
                      // 959 screen pixels across: 794 of them reach the page.
                      EdgeCase{"TheGrabOfTheReport", 25374, 10000, 1, 1, true, false},
                      // The same wide picture on the page turned a quarter: 297 mm across.
                      EdgeCase{"WideOnALandscapePage", 25374, 10000, 2, 1, false, false},
                      EdgeCase{"TallOnALandscapePage", 10000, 25000, 2, 1, false, true},
                      EdgeCase{"InPrinterPixels", 21027, 29700, 1, 3, true, false},
                      EdgeCase{"InHimetric", 21000, 29727, 1, 8, false, true}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(PartsBeyondThePageRule, NoPictureHasNothingBeyond) {
    PrinterOfArea printer(21000, 29700, 1);
    EXPECT_FALSE(PartsBeyondPage(printer, ole::PictureRef()).Any());
}

}  // namespace
}  // namespace tarnvel
