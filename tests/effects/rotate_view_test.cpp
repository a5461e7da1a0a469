// The quarter turns: RotateView through the effects module.

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>

#include "effects/effects.h"
#include "effects/mirror_flip.h"
#include "effects/rotate_view.h"
#include "effects_fixture.h"

namespace effectstest {
namespace {

struct TurnCase {
    const char* name;
    void (*command)(tarnvel::ImageView&);
    int16_t angle;
    // Result (x, y) = source map(x, y, W, H); the result is H wide and W high.
    std::pair<int32_t, int32_t> (*map)(int32_t x, int32_t y, int32_t width, int32_t height);
};

void PrintTo(const TurnCase& turn, std::ostream* out) { *out << turn.name; }

const TurnCase kTurns[] = {
    {"Clockwise", tarnvel::RotateClockwise, 270,
     [](int32_t x, int32_t y, int32_t, int32_t height) { return std::pair{y, height - 1 - x}; }},
    {"Anticlockwise", tarnvel::RotateAnticlockwise, 90,
     [](int32_t x, int32_t y, int32_t width, int32_t) { return std::pair{width - 1 - y, x}; }},
};

std::string SizeName(const PictureSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

class QuarterTurnTest : public ViewTest, public ::testing::WithParamInterface<std::tuple<PictureSize, TurnCase>> {
protected:
    PictureSize Size() const { return std::get<0>(GetParam()); }
    const TurnCase& Turn() const { return std::get<1>(GetParam()); }
};

TEST_P(QuarterTurnTest, EveryPixelLandsWhereTheExactTurnPutsIt) {
    const Pixels grab = Pattern(Size().width, Size().height);
    LoadGrab(grab);
    const float left = pic1().Left(), top = pic1().Top(), width = pic1().Width(), height = pic1().Height();
    const LiveCounts before = CountLive();

    Turn().command(View());

    const Pixels expected = Mapped(grab, grab.height, grab.width, [&](int32_t x, int32_t y) {
        return Turn().map(x, y, grab.width, grab.height);
    });
    EXPECT_EQ(ReadSurface(pic1()), expected);
    EXPECT_EQ(ReadPicture(pic1().Picture()), expected);
    EXPECT_EQ(ReadPicture(pSize().Picture()), expected);
    EXPECT_EQ(ReadPicture(pb().Picture()), grab) << "the grab as taken stays for Reset";
    EXPECT_TRUE(Messages().empty());

    // Outer width and height change places; the view stays where it was.
    EXPECT_EQ(pic1().Width(), height);
    EXPECT_EQ(pic1().Height(), width);
    EXPECT_EQ(pic1().Left(), left);
    EXPECT_EQ(pic1().Top(), top);
    EXPECT_EQ(pSize().ClientWidthPixels(), grab.height);
    EXPECT_EQ(pSize().ClientHeightPixels(), grab.width);

    EXPECT_EQ(pic1().ScaleMode(), runtime::ScaleTwips);
    EXPECT_FALSE(picImageEffect().Picture()) << "the scratch copy is released";
    EXPECT_FALSE(picImageEffect().AutoSize());
    EXPECT_FLOAT_EQ(tarnvel::EffectAngle, static_cast<float>(Turn().angle * (3.14159265358979 / 180)))
        << "left in radians";
    EXPECT_EQ(CountLive(), before) << "nothing leaks";
}

INSTANTIATE_TEST_SUITE_P(Sizes, QuarterTurnTest,
                         ::testing::Combine(::testing::ValuesIn(kPictureSizes), ::testing::ValuesIn(kTurns)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + SizeName(std::get<0>(info.param));
                         });

class TurnSequenceTest : public ViewTest, public ::testing::WithParamInterface<PictureSize> {};

TEST_P(TurnSequenceTest, ClockwiseThenAnticlockwiseGivesBackThePicture) {
    const Pixels grab = Pattern(GetParam().width, GetParam().height);
    LoadGrab(grab);
    const float width = pic1().Width(), height = pic1().Height();

    tarnvel::RotateClockwise(View());
    tarnvel::RotateAnticlockwise(View());

    EXPECT_EQ(ReadPicture(pic1().Picture()), grab);
    EXPECT_EQ(ReadPicture(pSize().Picture()), grab);
    EXPECT_EQ(pic1().Width(), width);
    EXPECT_EQ(pic1().Height(), height);
}

TEST_P(TurnSequenceTest, FourClockwiseTurnsAreTheIdentity) {
    const Pixels grab = Pattern(GetParam().width, GetParam().height);
    LoadGrab(grab);
    const LiveCounts before = CountLive();

    for (int turn = 0; turn < 4; ++turn) tarnvel::RotateClockwise(View());

    EXPECT_EQ(ReadPicture(pic1().Picture()), grab);
    EXPECT_EQ(CountLive(), before);
}

TEST_P(TurnSequenceTest, TwoClockwiseTurnsMakeTheHalfTurn) {
    const Pixels grab = Pattern(GetParam().width, GetParam().height);
    LoadGrab(grab);
    tarnvel::RotateHalfTurn(View());
    const Pixels halfTurn = ReadPicture(pic1().Picture());

    LoadGrab(grab);
    tarnvel::RotateClockwise(View());
    tarnvel::RotateClockwise(View());
    EXPECT_EQ(ReadPicture(pic1().Picture()), halfTurn);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TurnSequenceTest, ::testing::ValuesIn(kPictureSizes),
                         [](const auto& info) { return SizeName(info.param); });

TEST_F(ViewTest, TurnWithoutBorderExchangesTheOuterSize) {
    pic1().SetBorderStyle(0);
    const Pixels grab = Pattern(7, 3);
    LoadGrab(grab);

    tarnvel::RotateClockwise(View());

    EXPECT_EQ(pic1().ClientWidthPixels(), 3);
    EXPECT_EQ(pic1().ClientHeightPixels(), 7);
    EXPECT_EQ(pic1().Width(), 3 * runtime::Screen().TwipsPerPixelX());
    EXPECT_EQ(pic1().Height(), 7 * runtime::Screen().TwipsPerPixelY());
    EXPECT_EQ(ReadPicture(pic1().Picture()), Mapped(grab, 3, 7, [](int32_t x, int32_t y) { return std::pair{y, 2 - x}; }));
}

TEST_F(ViewTest, TurnedViewShowsTheTurnedPictureOnScreen) {
    const Pixels grab = Pattern(3, 2);
    LoadGrab(grab);

    tarnvel::RotateClockwise(View());
    testsupport::ProcessEvents();

    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(pic1());
    const int32_t border = (shown.width - grab.height) / 2;
    ASSERT_EQ(shown.width, grab.height + 2 * border);
    ASSERT_EQ(shown.height, grab.width + 2 * border);
    for (int32_t y = 0; y < grab.width; ++y)
        for (int32_t x = 0; x < grab.height; ++x)
            EXPECT_EQ(shown.At(x + border, y + border), grab.At(y, grab.height - 1 - x)) << x << "," << y;
}

// Any angle other than a quarter turn keeps the view's size and turns about the centre.
TEST_F(ViewTest, HalfTurnAngleThroughTheEffectMatchesTheHalfTurnCommand) {
    const Pixels grab = Pattern(5, 4);
    LoadGrab(grab);
    tarnvel::RotateHalfTurn(View());
    const Pixels halfTurn = ReadPicture(pic1().Picture());
    LoadGrab(grab);
    const float width = pic1().Width(), height = pic1().Height();

    tarnvel::RotateView(View(), 180);

    EXPECT_EQ(ReadPicture(pic1().Picture()), halfTurn);
    EXPECT_EQ(pic1().Width(), width);
    EXPECT_EQ(pic1().Height(), height);
}

// Each command with the view empty, as at start-up or after Clear.
struct EmptyViewCase {
    const char* name;
    void (*command)(tarnvel::ImageView&);
};
void PrintTo(const EmptyViewCase& command, std::ostream* out) { *out << command.name; }

class EmptyViewTest : public ViewTest, public ::testing::WithParamInterface<EmptyViewCase> {};

TEST_P(EmptyViewTest, ChangesNothingAndShowsNothing) {
    // The grab is kept in pb and pSize; the view has been cleared.
    const Pixels grab = Pattern(4, 3);
    LoadGrab(grab);
    pic1().SetPicture({});
    pic1().SetWidth(1);
    pic1().SetHeight(1);
    pic1().SetLeft(-10);
    pic1().SetVisible(false);
    tarnvel::EffectAngle = 12.5f;
    const Pixels surface = ReadSurface(pic1());
    const LiveCounts before = CountLive();

    GetParam().command(View());

    EXPECT_FALSE(pic1().Picture());
    EXPECT_EQ(ReadSurface(pic1()), surface);
    EXPECT_EQ(pic1().Width(), 1);
    EXPECT_EQ(pic1().Height(), 1);
    EXPECT_EQ(pic1().Left(), -10);
    EXPECT_FALSE(pic1().Visible());
    EXPECT_EQ(pic1().ScaleMode(), runtime::ScaleTwips);
    EXPECT_EQ(ReadPicture(pSize().Picture()), grab);
    EXPECT_EQ(ReadPicture(pb().Picture()), grab);
    EXPECT_EQ(tarnvel::EffectAngle, 12.5f) << "not even the angle is set";
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CountLive(), before);
}

const EmptyViewCase kCommands[] = {
    {"Horizontal", tarnvel::FlipHorizontal},      {"Vertical", tarnvel::FlipVertical},
    {"HalfTurn", tarnvel::RotateHalfTurn},        {"Clockwise", tarnvel::RotateClockwise},
    {"Anticlockwise", tarnvel::RotateAnticlockwise},
};

INSTANTIATE_TEST_SUITE_P(Commands, EmptyViewTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// A stretch can leave the view with its picture but no client area inside
// its border: a turn then changes nothing and shows nothing.
TEST_F(ViewTest, TurnOfAViewWithNoClientAreaChangesNothing) {
    const Pixels grab = Pattern(4, 3);
    LoadGrab(grab);
    pic1().SetBorderStyle(1);
    pic1().SetHeight(2 * runtime::Screen().TwipsPerPixelY());
    ASSERT_EQ(pic1().ClientHeightPixels(), 0);
    ASSERT_TRUE(pic1().Picture());
    const float width = pic1().Width(), height = pic1().Height();
    const LiveCounts before = CountLive();

    tarnvel::RotateClockwise(View());
    tarnvel::RotateAnticlockwise(View());

    EXPECT_TRUE(pic1().Picture()) << "the picture is kept";
    EXPECT_EQ(pic1().Width(), width);
    EXPECT_EQ(pic1().Height(), height);
    EXPECT_EQ(ReadPicture(pb().Picture()), grab);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CountLive(), before);
}

// Zoom and stretch render from the sizing master: it holds the changed
// picture, at the changed size, after every flip and turn.
TEST_F(ViewTest, SizingMasterHoldsTheChangedPictureForZoomAndStretch) {
    const Pixels grab = Pattern(6, 4);
    LoadGrab(grab);

    tarnvel::FlipHorizontal(View());
    EXPECT_EQ(ReadPicture(pSize().Picture()), ReadPicture(pic1().Picture()));
    tarnvel::RotateClockwise(View());
    const Pixels changed = ReadPicture(pic1().Picture());
    EXPECT_EQ(changed, Mapped(grab, 4, 6, [](int32_t x, int32_t y) { return std::pair{5 - y, 3 - x}; }));
    EXPECT_EQ(ReadPicture(pSize().Picture()), changed);
    EXPECT_EQ(pSize().ClientWidthPixels(), 4);
    EXPECT_EQ(pSize().ClientHeightPixels(), 6);
    EXPECT_EQ(pSize().Width(), pic1().Width()) << "both have the same border";
    EXPECT_EQ(pSize().Height(), pic1().Height());
}

// Memory runs short: the address space is capped a little above what the
// process uses, so the scratch copy of a large picture cannot be had.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::size_t headroomBytes) {
        getrlimit(RLIMIT_AS, &saved_);
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        rlimit capped = saved_;
        capped.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroomBytes;
        active_ = pages > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool Active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

TEST_F(ViewTest, FailureShowsErrAndTheViewGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves the address space a cap would measure";
#endif
    const Pixels grab = Pattern(4000, 3000);  // 48 MB a copy
    LoadGrab(grab);
    runtime::App().SetTitle("Effects test");
    {
        AddressSpaceCap cap(32u << 20);
        ASSERT_TRUE(cap.Active());
        tarnvel::RotateClockwise(View());
    }

    expectedMessages = 1;
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Err");
    EXPECT_EQ(Messages()[0].caption, "Effects test");
    EXPECT_EQ(Messages()[0].icon, 0);
    // What the view's surface held became its picture and the master.
    const Pixels surface = ReadSurface(pic1());
    EXPECT_EQ(surface, grab) << "memory ran out for the scratch copy, before the view was cleared";
    EXPECT_EQ(ReadPicture(pic1().Picture()), surface);
    EXPECT_EQ(ReadPicture(pSize().Picture()), surface);
    EXPECT_EQ(pic1().ScaleMode(), runtime::ScaleTwips);
    EXPECT_FALSE(picImageEffect().Picture());
    EXPECT_EQ(ReadPicture(pb().Picture()), grab);

    // The program goes on: the next commands work.
    LoadGrab(Pattern(3, 2));
    tarnvel::RotateClockwise(View());
    EXPECT_EQ(ReadPicture(pic1().Picture()), Mapped(Pattern(3, 2), 2, 3, [](int32_t x, int32_t y) {
                  return std::pair{y, 1 - x};
              }));
    tarnvel::FlipVertical(View());
    EXPECT_EQ(Messages().size(), 1u);
    runtime::App().SetTitle("Tarnvel");
}

}  // namespace
}  // namespace effectstest
