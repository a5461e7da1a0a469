// The bookkeeping of what taking our windows away uncovered: which pixels
// still wait for a paint, by whom painted, and when a paint counts.

#include <gtest/gtest.h>

#include <vector>

#include "x11/uncovered_area.h"

namespace {

using x11::Rectangle;
using x11::UncoveredArea;
using Paint = UncoveredArea::Paint;

struct Painter {
    Rectangle area;
    // With true, pixels wait for a paint after the exposure; with false, the server's paint at the
    // exposure is enough.
    bool repaintsItself;
};
struct Painting {
    Rectangle area;
    Paint when;
};
struct Case {
    // Shown through SCOPED_TRACE on failure, as the generated test names carry only the index.
    const char* what;
    std::vector<Rectangle> uncovered;
    std::vector<Painter> painters;  // bottom to top
    std::vector<Painting> paints;
    std::size_t waiting;  // pixels still waiting afterwards
};

class UncoveredAreaCases : public testing::TestWithParam<Case> {};

TEST_P(UncoveredAreaCases, CountsThePixelsStillWaiting) {
    const Case& test = GetParam();
    SCOPED_TRACE(test.what);
    // Columns 10 to 29 and rows 10 to 19, the same 200 pixels as kAll.
    UncoveredArea area({10, 10, 20, 10});
    for (const Rectangle& part : test.uncovered) area.Uncover(part);
    for (const Painter& painter : test.painters) area.SetPainter(painter.area, painter.repaintsItself);
    area.Seal();
    for (const Painting& paint : test.paints) area.Painted(paint.area, paint.when);
    EXPECT_EQ(area.Waiting(), test.waiting);
    EXPECT_EQ(area.Ready(), test.waiting == 0);
}

const Rectangle kAll{10, 10, 20, 10};  // 200 pixels
// The halves meet at column 20 without overlapping, 100 pixels each.
const Rectangle kLeft{10, 10, 10, 10};
const Rectangle kRight{20, 10, 10, 10};

// Two counts worked out: where the upper painter decides, the right half is settled by the paint
// at exposure and the left 100 pixels still wait for their program. In the last case the paint
// overlaps columns 10 to 14 over ten rows, so 50 of 200 pixels are settled and 150 remain.
INSTANTIATE_TEST_SUITE_P(
    Table, UncoveredAreaCases,
    testing::Values(
        Case{"server's paint at the exposure is the picture", {kAll}, {{kAll, false}}, {{kAll, Paint::AtExposure}}, 0},
        Case{"a paint on what still covered it does not count", {kAll}, {{kAll, false}},
             {{kAll, Paint::BeforeUncover}}, 200},
        Case{"a program that paints on exposure: its background alone is not its picture", {kAll}, {{kAll, true}},
             {{kAll, Paint::AtExposure}}, 200},
        Case{"a program that paints on exposure, once it has", {kAll}, {{kAll, true}},
             {{kAll, Paint::AtExposure}, {kAll, Paint::AfterExposure}}, 0},
        Case{"part painted, part still waiting", {kAll}, {{kAll, true}}, {{kLeft, Paint::AfterExposure}}, 100},
        Case{"the upper painter decides", {kAll}, {{kAll, true}, {kRight, false}}, {{kAll, Paint::AtExposure}}, 100},
        Case{"see-through pixels were never covered: nothing to wait for", {kLeft}, {{kAll, true}}, {}, 100},
        Case{"paints outside the uncovered pixels change nothing", {kLeft}, {{kAll, false}},
             {{kRight, Paint::AtExposure}, {{0, 0, 10, 10}, Paint::AfterExposure}}, 100},
        Case{"paints reaching past the area count where they overlap", {kAll}, {{kAll, false}},
             {{{0, 0, 15, 40}, Paint::AtExposure}}, 150}),
    [](const testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

// The paint covers all 16 pixels, yet Ready() stays false until Seal() is called.
TEST(UncoveredArea, NothingIsReadyBeforeThePaintersAreKnown) {
    UncoveredArea area({0, 0, 4, 4});
    area.Uncover({0, 0, 4, 4});
    area.Painted({0, 0, 4, 4}, Paint::AfterExposure);
    EXPECT_FALSE(area.Ready());
    area.Seal();
    EXPECT_TRUE(area.Ready()) << "paints that came before the painters were known still count";
}

// The uncovered block spans 2 to 4 both ways. The first rectangle shares pixel (4, 4), the second
// starts one column to its right, the third ends at -3, and the last lies inside but has no size.
TEST(UncoveredArea, TouchesOnlyWhereSomethingWasUncovered) {
    UncoveredArea area({0, 0, 10, 10});
    area.Uncover({2, 2, 3, 3});
    EXPECT_TRUE(area.Touches({4, 4, 10, 10}));
    EXPECT_FALSE(area.Touches({5, 0, 5, 10}));
    EXPECT_FALSE(area.Touches({-5, -5, 3, 3}));
    EXPECT_FALSE(area.Touches({3, 3, 0, 0}));
}

// With width 0 the area holds no pixels, so uncovering a rectangle across it leaves nothing
// waiting and Seal() alone makes it ready.
TEST(UncoveredArea, AnEmptyAreaIsReadyAtOnce) {
    UncoveredArea area({5, 5, 0, 7});
    area.Uncover({5, 5, 10, 10});
    area.Seal();
    EXPECT_TRUE(area.Ready());
}

}  // namespace
