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

// Tests the quarter turns, and the commands next to them, on a whole view: picture, sizing master,
// outer size, scratch control, angle and messages. As a rule a test loads a pattern, records the
// state, runs one or more commands and compares the pixels with a coordinate map from result to
// source. Sequences of turns are checked against the identity and the half turn, which catches
// errors that build up from one command to the next. Views that are empty or have no client area
// must stay unchanged. The last test caps the address space to make a turn fail, then checks the
// message, the state left behind and that later commands still work.
struct TurnCase {
    const char* name;
    void (*command)(tarnvel::ImageView&);
    // In degrees, counted anticlockwise, so clockwise is 270. The test converts it to radians and
    // compares it with what the command leaves in EffectAngle.
    int16_t angle;
    // Result (x, y) = source map(x, y, W, H); the result is H wide and W high.
    std::pair<int32_t, int32_t> (*map)(int32_t x, int32_t y, int32_t width, int32_t height);
};

// Lets GoogleTest print the case by name in failure messages.
void PrintTo(const TurnCase& turn, std::ostream* out) { *out << turn.name; }

// For a 4 x 3 grab the result is 3 wide and 4 high. Its (0, 0) comes from source (0, 2) clockwise
// and from (3, 0) anticlockwise.
const TurnCase kTurns[] = {
    {"Clockwise", tarnvel::RotateClockwise, 270,
     [](int32_t x, int32_t y, int32_t, int32_t height) { return std::pair{y, height - 1 - x}; }},
    {"Anticlockwise", tarnvel::RotateAnticlockwise, 90,
     [](int32_t x, int32_t y, int32_t width, int32_t) { return std::pair{width - 1 - y, x}; }},
};

// Serves as part of test names, so it must keep to letters, digits and underscores.
std::string SizeName(const PictureSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

class QuarterTurnTest : public ViewTest, public ::testing::WithParamInterface<std::tuple<PictureSize, TurnCase>> {
protected:
    PictureSize Size() const { return std::get<0>(GetParam()); }
    const TurnCase& Turn() const { return std::get<1>(GetParam()); }
};

TEST_P(QuarterTurnTest, EveryPixelLandsWhereTheExactTurnPutsIt) {
    const Pixels grab = Pattern(Size().width, Size().height);
    LoadGrab(grab);
    // Read after loading and before the turn: the old width becomes the expected height and the
    // old height the expected width.
    const float left = pictureView().Left(), top = pictureView().Top(), width = pictureView().Width(), height = pictureView().Height();
    const LiveCounts before = CountLive();

    Turn().command(View());

    // Mapped gets the grab's height as the width and the reverse, while the map itself still
    // receives the source's own width and height.
    const Pixels expected = Mapped(grab, grab.height, grab.width, [&](int32_t x, int32_t y) {
        return Turn().map(x, y, grab.width, grab.height);
    });
    EXPECT_EQ(ReadSurface(pictureView()), expected);
    EXPECT_EQ(ReadPicture(pictureView().Picture()), expected);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), expected);
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab) << "the grab as taken stays for Reset";
    EXPECT_TRUE(Messages().empty());

    // Outer width and height change places; the view stays where it was.
    EXPECT_EQ(pictureView().Width(), height);
    EXPECT_EQ(pictureView().Height(), width);
    EXPECT_EQ(pictureView().Left(), left);
    EXPECT_EQ(pictureView().Top(), top);
    // The master must take over the new shape as well as the new pixels: its client area has as
    // many pixels across as the grab had rows.
    EXPECT_EQ(sizeMaster().ClientWidthPixels(), grab.height);
    EXPECT_EQ(sizeMaster().ClientHeightPixels(), grab.width);

    EXPECT_EQ(pictureView().ScaleMode(), runtime::ScaleTwips);
    EXPECT_FALSE(turnScratch().Picture()) << "the scratch copy is released";
    EXPECT_FALSE(turnScratch().AutoSize());
    // The comparison allows a few units in the last place, since the expected value is worked out
    // in double and then narrowed; 270 degrees gives about 4.712.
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
    const float width = pictureView().Width(), height = pictureView().Height();

    // The second turn starts from the result of the first, with the sides already exchanged, so a
    // size error in either one shows up in the final picture or in the outer size.
    tarnvel::RotateClockwise(View());
    tarnvel::RotateAnticlockwise(View());

    EXPECT_EQ(ReadPicture(pictureView().Picture()), grab);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), grab);
    EXPECT_EQ(pictureView().Width(), width);
    EXPECT_EQ(pictureView().Height(), height);
}

TEST_P(TurnSequenceTest, FourClockwiseTurnsAreTheIdentity) {
    const Pixels grab = Pattern(GetParam().width, GetParam().height);
    LoadGrab(grab);
    // Counted once before the loop and compared after four turns, so an object lost on each turn
    // would show as a difference of four.
    const LiveCounts before = CountLive();

    for (int turn = 0; turn < 4; ++turn) tarnvel::RotateClockwise(View());

    EXPECT_EQ(ReadPicture(pictureView().Picture()), grab);
    EXPECT_EQ(CountLive(), before);
}

TEST_P(TurnSequenceTest, TwoClockwiseTurnsMakeTheHalfTurn) {
    const Pixels grab = Pattern(GetParam().width, GetParam().height);
    LoadGrab(grab);
    tarnvel::RotateHalfTurn(View());
    const Pixels halfTurn = ReadPicture(pictureView().Picture());

    LoadGrab(grab);
    tarnvel::RotateClockwise(View());
    // Two turns combine to (W - 1 - x, H - 1 - y). For 4 x 3, the final (0, 0) comes from (0, 3)
    // of the 3 x 4 picture in between, and that from (3, 2) of the grab, the opposite corner.
    tarnvel::RotateClockwise(View());
    EXPECT_EQ(ReadPicture(pictureView().Picture()), halfTurn);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TurnSequenceTest, ::testing::ValuesIn(kPictureSizes),
                         [](const auto& info) { return SizeName(info.param); });

TEST_F(ViewTest, TurnWithoutBorderExchangesTheOuterSize) {
    // Without a border the outer size equals the client size, so the expected width and height can
    // be given as plain pixel counts times twips per pixel.
    pictureView().SetBorderStyle(0);
    const Pixels grab = Pattern(7, 3);
    LoadGrab(grab);

    tarnvel::RotateClockwise(View());

    EXPECT_EQ(pictureView().ClientWidthPixels(), 3);
    EXPECT_EQ(pictureView().ClientHeightPixels(), 7);
    EXPECT_EQ(pictureView().Width(), 3 * runtime::Screen().TwipsPerPixelX());
    EXPECT_EQ(pictureView().Height(), 7 * runtime::Screen().TwipsPerPixelY());
    EXPECT_EQ(ReadPicture(pictureView().Picture()), Mapped(grab, 3, 7, [](int32_t x, int32_t y) { return std::pair{y, 2 - x}; }));
}

TEST_F(ViewTest, TurnedViewShowsTheTurnedPictureOnScreen) {
    const Pixels grab = Pattern(3, 2);
    LoadGrab(grab);

    tarnvel::RotateClockwise(View());
    testsupport::ProcessEvents();

    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(pictureView());
    // The turned picture is as wide as the grab was high, so the border is worked out from
    // grab.height. The assertions below confirm that the surplus is even and that the same border
    // fits the height.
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
    const Pixels halfTurn = ReadPicture(pictureView().Picture());
    LoadGrab(grab);
    // Measured after the second load, so the comparison is with the view as RotateView finds it
    // and not as the half turn command left it.
    const float width = pictureView().Width(), height = pictureView().Height();

    // The angle is passed in degrees. The general path must give the same pixels as the dedicated
    // command, although 180 degrees has no exact value in radians.
    tarnvel::RotateView(View(), 180);

    EXPECT_EQ(ReadPicture(pictureView().Picture()), halfTurn);
    EXPECT_EQ(pictureView().Width(), width);
    EXPECT_EQ(pictureView().Height(), height);
}

// Each command with the view empty, as at start-up or after Clear.
struct EmptyViewCase {
    const char* name;
    void (*command)(tarnvel::ImageView&);
};
void PrintTo(const EmptyViewCase& command, std::ostream* out) { *out << command.name; }

class EmptyViewTest : public ViewTest, public ::testing::WithParamInterface<EmptyViewCase> {};

TEST_P(EmptyViewTest, ChangesNothingAndShowsNothing) {
    // The grab is kept in originalGrab and sizeMaster; the view has been cleared.
    const Pixels grab = Pattern(4, 3);
    LoadGrab(grab);
    // Removes only the view's picture. The odd size, the position of -10 and the hidden state are
    // values a command would hardly produce itself, so a stray write to any of them is noticed.
    pictureView().SetPicture({});
    pictureView().SetWidth(1);
    pictureView().SetHeight(1);
    pictureView().SetLeft(-10);
    pictureView().SetVisible(false);
    // A marker in a variable shared by the effects: it equals neither quarter-turn angle, so a
    // command that sets the angle before finding the view empty fails the check below.
    tarnvel::EffectAngle = 12.5f;
    const Pixels surface = ReadSurface(pictureView());
    const LiveCounts before = CountLive();

    GetParam().command(View());

    EXPECT_FALSE(pictureView().Picture());
    EXPECT_EQ(ReadSurface(pictureView()), surface);
    EXPECT_EQ(pictureView().Width(), 1);
    EXPECT_EQ(pictureView().Height(), 1);
    EXPECT_EQ(pictureView().Left(), -10);
    EXPECT_FALSE(pictureView().Visible());
    EXPECT_EQ(pictureView().ScaleMode(), runtime::ScaleTwips);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), grab);
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab);
    EXPECT_EQ(tarnvel::EffectAngle, 12.5f) << "not even the angle is set";
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CountLive(), before);
}

// The flips, the half turn and both quarter turns have the same signature, so one test body covers
// them all.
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
    pictureView().SetBorderStyle(1);
    // Two pixels of outer height are taken up by the border. The picture is still set, which makes
    // this a different case from the empty view above; both assertions below confirm it.
    pictureView().SetHeight(2 * runtime::Screen().TwipsPerPixelY());
    ASSERT_EQ(pictureView().ClientHeightPixels(), 0);
    ASSERT_TRUE(pictureView().Picture());
    const float width = pictureView().Width(), height = pictureView().Height();
    // One count spans both turns, so neither may leave an object behind.
    const LiveCounts before = CountLive();

    tarnvel::RotateClockwise(View());
    tarnvel::RotateAnticlockwise(View());

    EXPECT_TRUE(pictureView().Picture()) << "the picture is kept";
    EXPECT_EQ(pictureView().Width(), width);
    EXPECT_EQ(pictureView().Height(), height);
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CountLive(), before);
}

// Zoom and stretch render from the sizing master: it holds the changed
// picture, at the changed size, after every flip and turn.
TEST_F(ViewTest, SizingMasterHoldsTheChangedPictureForZoomAndStretch) {
    const Pixels grab = Pattern(6, 4);
    LoadGrab(grab);

    tarnvel::FlipHorizontal(View());
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), ReadPicture(pictureView().Picture()));
    tarnvel::RotateClockwise(View());
    const Pixels changed = ReadPicture(pictureView().Picture());
    // The two maps combined: the turn takes result (x, y) from (y, 3 - x) of the flipped picture,
    // and the flip takes that from (5 - y, 3 - x) of the grab. Result (0, 0) is therefore grab (5,
    // 3).
    EXPECT_EQ(changed, Mapped(grab, 4, 6, [](int32_t x, int32_t y) { return std::pair{5 - y, 3 - x}; }));
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), changed);
    EXPECT_EQ(sizeMaster().ClientWidthPixels(), 4);
    EXPECT_EQ(sizeMaster().ClientHeightPixels(), 6);
    EXPECT_EQ(sizeMaster().Width(), pictureView().Width()) << "both have the same border";
    EXPECT_EQ(sizeMaster().Height(), pictureView().Height());
}

// Memory runs short: the address space is capped a little above what the
// process uses, so the scratch copy of a large picture cannot be had.
class AddressSpaceCap {
public:
    // The first number in statm is the total size of the process in pages, which is the quantity
    // RLIMIT_AS limits. Times the page size it gives the bytes in use, and the headroom is what
    // may still be mapped on top.
    explicit AddressSpaceCap(std::size_t headroomBytes) {
        getrlimit(RLIMIT_AS, &saved_);
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        // Starts from the saved limits and lowers the soft one only. The hard limit stays as it
        // was, so the destructor can raise the soft limit again without special rights.
        rlimit capped = saved_;
        capped.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroomBytes;
        // If statm could not be read, pages is 0 and no cap is set, since a limit of the headroom
        // alone would lie below what is already in use. Callers must ask Active() before relying
        // on the cap.
        active_ = pages > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    // Restores the limit only if the constructor changed it.
    ~AddressSpaceCap() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    // A copy would put the old limit back when it is destroyed, while the first object still
    // counts as active.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool Active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

TEST_F(ViewTest, FailureSaysThePictureCouldNotBeTurnedAndWhyAndTheViewGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves the address space a cap would measure";
#endif
    const Pixels grab = Pattern(4000, 3000);  // 48 MB a copy
    LoadGrab(grab);
    // A title of its own lets the test see that the message's caption is taken from the
    // application.
    runtime::App().SetTitle("Effects test");
    {
        // The headroom of 32 MiB is less than the 48 MB one copy of the picture needs. The inner
        // block lifts the cap before the checks, which read whole pictures into memory themselves.
        AddressSpaceCap cap(32u << 20);
        ASSERT_TRUE(cap.Active());
        tarnvel::RotateClockwise(View());
    }

    expectedMessages = 1;
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "The picture could not be turned.\nThere is not enough memory.");
    EXPECT_EQ(Messages()[0].caption, "Effects test");
    EXPECT_EQ(Messages()[0].icon, 0);
    // What the view's surface held became its picture and the master.
    const Pixels surface = ReadSurface(pictureView());
    EXPECT_EQ(surface, grab) << "memory ran out for the scratch copy, before the view was cleared";
    EXPECT_EQ(ReadPicture(pictureView().Picture()), surface);
    EXPECT_EQ(ReadPicture(sizeMaster().Picture()), surface);
    EXPECT_EQ(pictureView().ScaleMode(), runtime::ScaleTwips);
    EXPECT_FALSE(turnScratch().Picture());
    EXPECT_EQ(ReadPicture(originalGrab().Picture()), grab);

    // The program goes on: the next commands work.
    LoadGrab(Pattern(3, 2));
    // Uses a small picture after the failure. For 3 x 2 turned clockwise, result (0, 0) comes from
    // (0, 1).
    tarnvel::RotateClockwise(View());
    EXPECT_EQ(ReadPicture(pictureView().Picture()), Mapped(Pattern(3, 2), 2, 3, [](int32_t x, int32_t y) {
                  return std::pair{y, 1 - x};
              }));
    tarnvel::FlipVertical(View());
    // Still one message, the one from the failed turn: the turn and the flip after it have added
    // none.
    EXPECT_EQ(Messages().size(), 1u);
    runtime::App().SetTitle("Tarnvel");
}

}  // namespace
}  // namespace effectstest
