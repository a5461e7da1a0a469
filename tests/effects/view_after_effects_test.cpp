// Zoom, stretch and Reset after a flip or a turn: they start from the
// changed picture, and Reset brings back the grab.

#include <string>
#include <utility>

#include "effects/mirror_flip.h"
#include "effects/rotate_view.h"
#include "effects_fixture.h"
#include "view/render_at_size.h"
#include "view/reset_view.h"
#include "view/zoom.h"

namespace effectstest {
namespace {

// Checks that zooming, stretching and resetting work from the picture a flip or turn has left
// behind. Each table row pairs a command with a coordinate map that states the same change by
// hand, so the expected picture does not depend on the command under test. The zoom and stretch
// tests run twice on one fixture: first with the mapped picture loaded as the grab, to record the
// expected output, then with the plain grab followed by the command. The reset test compares with
// the untouched grab instead.
struct ChangeCase {
    const char* name;
    void (*command)(tarnvel::ImageView&);
    // True where the result is as wide as the source is high, and the other way round; Changed()
    // sizes its output by it.
    bool turnsSides;
    // Result (x, y) = source map(x, y, W, H).
    std::pair<int32_t, int32_t> (*map)(int32_t x, int32_t y, int32_t width, int32_t height);
};
void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

// The maps take the size of the source, not of the result. On the 9 x 5 grab, Clockwise fills
// result pixel (0, 0) from (0, 5 - 1 - 0) = (0, 4), the bottom left corner, and Anticlockwise
// fills it from (9 - 1 - 0, 0) = (8, 0), the top right.
const ChangeCase kChanges[] = {
    {"Horizontal", tarnvel::FlipHorizontal, false,
     [](int32_t x, int32_t y, int32_t width, int32_t) { return std::pair{width - 1 - x, y}; }},
    {"Vertical", tarnvel::FlipVertical, false,
     [](int32_t x, int32_t y, int32_t, int32_t height) { return std::pair{x, height - 1 - y}; }},
    {"HalfTurn", tarnvel::RotateHalfTurn, false,
     [](int32_t x, int32_t y, int32_t width, int32_t height) { return std::pair{width - 1 - x, height - 1 - y}; }},
    {"Clockwise", tarnvel::RotateClockwise, true,
     [](int32_t x, int32_t y, int32_t, int32_t height) { return std::pair{y, height - 1 - x}; }},
    {"Anticlockwise", tarnvel::RotateAnticlockwise, true,
     [](int32_t x, int32_t y, int32_t width, int32_t) { return std::pair{width - 1 - y, x}; }},
};

class AfterChangeTest : public ViewTest, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // Unequal sides, so that a quarter turn which failed to swap width and height would show.
    static constexpr int32_t kWidth = 9;
    static constexpr int32_t kHeight = 5;

    // The grab as the command leaves it, made directly.
    Pixels Changed(const Pixels& grab) const {
        const ChangeCase& change = GetParam();
        const int32_t width = change.turnsSides ? grab.height : grab.width;
        const int32_t height = change.turnsSides ? grab.width : grab.height;
        return Mapped(grab, width, height,
                      [&](int32_t x, int32_t y) { return change.map(x, y, grab.width, grab.height); });
    }
};

// A zoom step after the command renders what a grab of the changed picture renders.
TEST_P(AfterChangeTest, ZoomStartsFromTheChangedPicture) {
    const Pixels grab = Pattern(kWidth, kHeight);
    LoadGrab(Changed(grab));
    tarnvel::Zoom50(View());
    const Pixels expected = ReadPicture(pictureView().Picture());
    const float expectedWidth = pictureView().Width(), expectedHeight = pictureView().Height();

    // The fixture still holds the zoomed picture of the first run, so the second must load the
    // plain grab again.
    LoadGrab(grab);
    GetParam().command(View());
    tarnvel::Zoom50(View());

    EXPECT_EQ(ReadPicture(pictureView().Picture()), expected);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), expected);
    EXPECT_EQ(pictureView().Width(), expectedWidth);
    EXPECT_EQ(pictureView().Height(), expectedHeight);
}

// The end of a stretch renders the master at the new size.
TEST_P(AfterChangeTest, StretchStartsFromTheChangedPicture) {
    const Pixels grab = Pattern(kWidth, kHeight);
    constexpr int32_t kStretchedWidth = 300, kStretchedHeight = 420;
    LoadGrab(Changed(grab));
    tarnvel::RenderAtSize(View(), kStretchedWidth, kStretchedHeight);
    const Pixels expected = ReadPicture(pictureView().Picture());

    LoadGrab(grab);
    GetParam().command(View());
    tarnvel::RenderAtSize(View(), kStretchedWidth, kStretchedHeight);

    EXPECT_EQ(ReadPicture(pictureView().Picture()), expected);
}

TEST_P(AfterChangeTest, ResetBringsBackTheGrab) {
    const Pixels grab = Pattern(kWidth, kHeight);
    LoadGrab(grab);
    const float width = pictureView().Width(), height = pictureView().Height();

    // The command runs on both sides of a zoom, so Reset has to undo a change made at another size
    // too, and the original grab must have come through all three steps unwritten.
    GetParam().command(View());
    tarnvel::Zoom25(View());
    GetParam().command(View());
    tarnvel::ResetView(View());

    EXPECT_EQ(ReadPicture(pictureView().Picture()), grab);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), grab);
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab);
    EXPECT_EQ(pictureView().Width(), width);
    EXPECT_EQ(pictureView().Height(), height);
}

INSTANTIATE_TEST_SUITE_P(Commands, AfterChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace effectstest
