// "Horizontal", "Vertical" and "180" on the view.

#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "effects/mirror_flip.h"
#include "effects_fixture.h"

namespace effectstest {
namespace {

// Runs the two mirror flips and the half turn on a loaded test pattern and compares the result,
// pixel by pixel, with a coordinate map that says which source pixel belongs at each place. Each
// FlipCase pairs a command with its map, and the parameterised suites combine the cases with the
// picture sizes or with a squeezed axis. A test loads the grab, records geometry and live counts,
// runs the command, then reads back the view, the sizing master and the original grab. Further
// tests check that flips compose as geometry demands, that a view without client area is left
// alone, and that the screen shows the result.
struct FlipCase {
    const char* name;
    void (*command)(tarnvel::ImageView&);
    // Result (x, y) = source map(x, y, W, H).
    std::pair<int32_t, int32_t> (*map)(int32_t x, int32_t y, int32_t width, int32_t height);
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as the raw bytes of its pointers.
void PrintTo(const FlipCase& flip, std::ostream* out) { *out << flip.name; }

// The maps run from result to source. For a 4 x 3 picture, result (0, 0) comes from source (3, 0)
// for Horizontal, (0, 2) for Vertical and (3, 2) for HalfTurn. All three keep width and height.
const FlipCase kFlips[] = {
    {"Horizontal", tarnvel::FlipHorizontal,
     [](int32_t x, int32_t y, int32_t width, int32_t) { return std::pair{width - 1 - x, y}; }},
    {"Vertical", tarnvel::FlipVertical,
     [](int32_t x, int32_t y, int32_t, int32_t height) { return std::pair{x, height - 1 - y}; }},
    {"HalfTurn", tarnvel::RotateHalfTurn,
     [](int32_t x, int32_t y, int32_t width, int32_t height) { return std::pair{width - 1 - x, height - 1 - y}; }},
};

class FlipTest : public ViewTest, public ::testing::WithParamInterface<std::tuple<PictureSize, FlipCase>> {
protected:
    PictureSize Size() const { return std::get<0>(GetParam()); }
    const FlipCase& Flip() const { return std::get<1>(GetParam()); }
};

TEST_P(FlipTest, ResultFollowsTheMapAndBecomesPictureAndSizingMaster) {
    const Pixels grab = Pattern(Size().width, Size().height);
    LoadGrab(grab);
    // Position, size and live counts are taken after loading and before the command, so that a
    // later difference can only come from the command.
    const float left = pictureView().Left(), top = pictureView().Top(), width = pictureView().Width(), height = pictureView().Height();
    const LiveCounts before = CountLive();

    Flip().command(View());

    const Pixels expected = Mapped(grab, grab.width, grab.height, [&](int32_t x, int32_t y) {
        return Flip().map(x, y, grab.width, grab.height);
    });
    EXPECT_EQ(ReadSurface(pictureView()), expected);
    EXPECT_EQ(ReadPicture(pictureView().Picture()), expected);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), expected);
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab) << "the grab as taken stays for Reset";
    EXPECT_EQ(pictureView().Left(), left);
    EXPECT_EQ(pictureView().Top(), top);
    EXPECT_EQ(pictureView().Width(), width);
    EXPECT_EQ(pictureView().Height(), height);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CountLive(), before) << "nothing leaks";
}

TEST_P(FlipTest, TwiceGivesBackThePicture) {
    const Pixels grab = Pattern(Size().width, Size().height);
    LoadGrab(grab);

    // Each map is its own inverse: width - 1 - (width - 1 - x) is x again. A second run must
    // therefore restore the grab exactly, without any rounding allowance.
    Flip().command(View());
    Flip().command(View());

    EXPECT_EQ(ReadPicture(pictureView().Picture()), grab);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), grab);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlipTest, ::testing::Combine(::testing::ValuesIn(kPictureSizes), ::testing::ValuesIn(kFlips)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique within the suite, hence flip name
                             // plus size, as in "Vertical_" followed by the width, "x" and the
                             // height.
                             const PictureSize size = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param).name) + "_" + std::to_string(size.width) +
                                    "x" + std::to_string(size.height);
                         });

class FlipPairTest : public ViewTest, public ::testing::WithParamInterface<PictureSize> {};

TEST_P(FlipPairTest, HorizontalAndVerticalInEitherOrderMakeTheHalfTurn) {
    const Pixels grab = Pattern(GetParam().width, GetParam().height);
    LoadGrab(grab);
    tarnvel::RotateHalfTurn(View());
    // Kept as a copy of the pixels, because the next LoadGrab replaces the picture in the view.
    const Pixels halfTurn = ReadPicture(pictureView().Picture());

    LoadGrab(grab);
    tarnvel::FlipHorizontal(View());
    tarnvel::FlipVertical(View());
    EXPECT_EQ(ReadPicture(pictureView().Picture()), halfTurn) << "Horizontal, then Vertical";

    // Loading again undoes the previous pair, so this order starts from the same grab and not from
    // a half-turned one.
    LoadGrab(grab);
    tarnvel::FlipVertical(View());
    tarnvel::FlipHorizontal(View());
    EXPECT_EQ(ReadPicture(pictureView().Picture()), halfTurn) << "Vertical, then Horizontal";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlipPairTest, ::testing::ValuesIn(kPictureSizes),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A stretch can leave the view with its picture but no pixel inside its
// border, across or down: every flip then changes nothing.
class FlipOfNoClientAreaTest : public ViewTest,
                               public ::testing::WithParamInterface<std::tuple<bool, FlipCase>> {};

TEST_P(FlipOfNoClientAreaTest, ChangesNothing) {
    const auto& [squeezedAcross, flip] = GetParam();
    const Pixels grab = Pattern(4, 3);
    LoadGrab(grab);
    pictureView().SetBorderStyle(1);
    // One pixel of width, or two of height, is used up by the border. Only one axis is squeezed
    // per case, so an empty width and an empty height are each tested alone.
    if (squeezedAcross)
        pictureView().SetWidth(1 * runtime::Screen().TwipsPerPixelX());
    else
        pictureView().SetHeight(2 * runtime::Screen().TwipsPerPixelY());
    // Confirms the precondition: if the squeezed axis still had client pixels, the flip would have
    // something to work on and the checks below would test another situation.
    ASSERT_EQ(squeezedAcross ? pictureView().ClientWidthPixels() : pictureView().ClientHeightPixels(), 0);
    const Pixels master = ReadPicture(sizeMaster().Picture());
    const Pixels picture = ReadPicture(pictureView().Picture());
    ASSERT_EQ(picture, grab);
    const float width = pictureView().Width(), height = pictureView().Height();
    const LiveCounts before = CountLive();

    flip.command(View());

    EXPECT_EQ(ReadPicture(pictureView().Picture()), picture) << "the picture is kept";
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), master) << "the sizing master is kept";
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab);
    EXPECT_EQ(pictureView().Width(), width);
    EXPECT_EQ(pictureView().Height(), height);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CountLive(), before);
}

INSTANTIATE_TEST_SUITE_P(Flips, FlipOfNoClientAreaTest, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kFlips)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) ? "_NoWidth" : "_NoHeight");
                         });

TEST_F(ViewTest, FlippedViewShowsTheFlippedPictureOnScreen) {
    const Pixels grab = Pattern(3, 2);
    LoadGrab(grab);

    tarnvel::FlipHorizontal(View());
    testsupport::ProcessEvents();

    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(pictureView());
    // Half of the surplus width is taken as the border on each side. The two assertions then prove
    // the guess: a surplus of 5 would give 2, and 3 + 4 would not equal the 8 shown. The height
    // must fit the same border.
    const int32_t border = (shown.width - grab.width) / 2;
    ASSERT_EQ(shown.width, grab.width + 2 * border);
    ASSERT_EQ(shown.height, grab.height + 2 * border);
    for (int32_t y = 0; y < grab.height; ++y)
        for (int32_t x = 0; x < grab.width; ++x)
            EXPECT_EQ(shown.At(x + border, y + border), grab.At(grab.width - 1 - x, y)) << x << "," << y;
}

}  // namespace
}  // namespace effectstest
