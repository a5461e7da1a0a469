// The turning kernels on plain pixel memory, top-down and bottom-up.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "effects/quarter_turn.h"

namespace {

// Checks the turning kernels directly on pixel memory, with no view or window involved. Frame owns
// the pixels and describes them through a buffer that can run top-down or bottom-up, and Numbered
// gives each source pixel its own value, so a misplaced pixel is identified by its number.
// Destinations start out filled with kUntouched, which shows where a kernel has written nothing.
// The exact quarter turn is compared with its coordinate map for each built kernel, and the turn
// about the centre is then compared with exact maps and with the quarter turn itself.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// A Bgrx32 picture in its own memory; bottomUp lays the rows out last first.
struct Frame {
    // The buffer points into the vector's heap memory. Returning a Frame by value keeps that
    // pointer good, since a moved vector hands over its storage, but the buffer of a copied Frame
    // would still point at the original's pixels.
    Frame(int32_t width, int32_t height, bool bottomUp, uint32_t fill = kUntouched)
        : pixels(static_cast<size_t>(width) * height, fill) {
        buffer.width = width;
        buffer.height = height;
        buffer.format = gdi::PixelFormat::Bgrx32;
        const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
        auto* memory = reinterpret_cast<uint8_t*>(pixels.data());
        // For a bottom-up frame of 3 x 2, a row has 12 bytes: the first row starts at byte 12 and
        // the stride is -12, so the next row lies at byte 0. Picture coordinates stay the same
        // either way.
        buffer.firstRow = bottomUp ? memory + (height - 1) * rowBytes : memory;
        buffer.stride = bottomUp ? -rowBytes : rowBytes;
    }
    // No bounds check is made; x and y must lie inside the frame.
    uint32_t At(int32_t x, int32_t y) const { return reinterpret_cast<const uint32_t*>(buffer.Row(y))[x]; }
    void Set(int32_t x, int32_t y, uint32_t value) { reinterpret_cast<uint32_t*>(buffer.Row(y))[x] = value; }

    std::vector<uint32_t> pixels;
    gdi::PixelBuffer buffer;
};

// In a 5 x 3 frame, pixel (4, 2) holds 2 * 5 + 4 = 14. The largest number for the sizes used here
// is 700999, far below kUntouched, so a copied pixel cannot be taken for an unwritten one.
Frame Numbered(int32_t width, int32_t height, bool bottomUp) {
    Frame frame(width, height, bottomUp);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) frame.Set(x, y, static_cast<uint32_t>(y * width + x));
    return frame;
}

// Sizes around the tile side, so partial tiles at both edges are covered; the
// last two are large enough to be shared out in bands of uneven height.
struct Size {
    int32_t width, height;
};
const Size kSizes[] = {{1, 1},  {1, 7},    {7, 1},     {31, 33},   {32, 32},
                       {64, 3}, {65, 97}, {130, 129}, {1000, 701}, {1283, 397}};

// Whatever is not Plain is reported as SSE2, so another enumerator would need its own branch here.
const char* KernelName(tarnvel::TurnKernel kernel) {
    return kernel == tarnvel::TurnKernel::Plain ? "plain twin" : "SSE2 twin";
}

class QuarterTurnKernelTest : public ::testing::TestWithParam<std::tuple<Size, bool, bool>> {};

TEST_P(QuarterTurnKernelTest, MatchesTheExactMap) {
    const auto [size, sourceBottomUp, destinationBottomUp] = GetParam();
    const Frame source = Numbered(size.width, size.height, sourceBottomUp);
    // Every twin this build has: the plain one runs here too, not only where SSE2 is missing.
    for (const tarnvel::TurnKernel kernel : tarnvel::BuiltTurnKernels()) {
        SCOPED_TRACE(KernelName(kernel));
        for (const tarnvel::QuarterTurn direction :
             {tarnvel::QuarterTurn::Clockwise, tarnvel::QuarterTurn::Anticlockwise}) {
            // The sides change places: a 64 x 3 source needs a destination 3 wide and 64 high.
            Frame result(size.height, size.width, destinationBottomUp);
            tarnvel::TurnQuarter(source.buffer, result.buffer, direction, kernel);
            for (int32_t y = 0; y < size.width; ++y) {
                for (int32_t x = 0; x < size.height; ++x) {
                    // With a 5 x 3 source, result (0, 0) comes from (0, 2) when turning clockwise
                    // and from (4, 0) when turning anticlockwise.
                    const uint32_t expected = direction == tarnvel::QuarterTurn::Clockwise
                                                  ? source.At(y, size.height - 1 - x)
                                                  : source.At(size.width - 1 - y, x);
                    // ASSERT ends the test at the first wrong pixel; a faulty kernel on the
                    // largest size could otherwise report hundreds of thousands of failures.
                    ASSERT_EQ(result.At(x, y), expected) << "at " << x << "," << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, QuarterTurnKernelTest,
                         ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             const Size size = std::get<0>(info.param);
                             return std::to_string(size.width) + "x" + std::to_string(size.height) +
                                    (std::get<1>(info.param) ? "_fromBottomUp" : "_fromTopDown") +
                                    (std::get<2>(info.param) ? "_toBottomUp" : "_toTopDown");
                         });

// A destination of another size gets the part of the turn inside it, and
// nothing is written outside the part that exists.
TEST(QuarterTurnKernel, DestinationOfAnotherSizeGetsTheOverlap) {
    for (const tarnvel::TurnKernel kernel : tarnvel::BuiltTurnKernels()) {
        SCOPED_TRACE(KernelName(kernel));
        const Frame source = Numbered(5, 3, false);  // turns into 3 x 5
        Frame larger(6, 7, false);
        tarnvel::TurnQuarter(source.buffer, larger.buffer, tarnvel::QuarterTurn::Clockwise, kernel);
        for (int32_t y = 0; y < 7; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                // Inside the 3 x 5 overlap, (2, 4) must hold source (4, 0), which is 4. Column 3
                // and row 5 are the first that must keep the fill.
                const uint32_t expected = (x < 3 && y < 5) ? source.At(y, 2 - x) : kUntouched;
                EXPECT_EQ(larger.At(x, y), expected) << x << "," << y;
            }
        }
        Frame smaller(2, 2, false);
        tarnvel::TurnQuarter(source.buffer, smaller.buffer, tarnvel::QuarterTurn::Anticlockwise, kernel);
        // Only the top left corner of the turn fits: (1, 1) must hold source (3, 1), numbered 8.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(smaller.At(x, y), source.At(4 - y, x)) << x << "," << y;
    }
}

TEST(QuarterTurnKernel, EmptySourceWritesNothing) {
    const Frame source(0, 0, false);
    Frame result(2, 2, false);
    tarnvel::TurnQuarter(source.buffer, result.buffer, tarnvel::QuarterTurn::Clockwise);
    tarnvel::TurnAboutCentre(source.buffer, result.buffer, 1.0);
    // Looks at the raw memory rather than through At, so every element is covered whatever the row
    // order.
    for (const uint32_t pixel : result.pixels) EXPECT_EQ(pixel, kUntouched);
}

// Angles in radians as the effect holds them: single precision.
float Radians(double degrees) { return static_cast<float>(degrees * (3.14159265358979 / 180)); }

TEST(TurnAboutCentre, NoTurnAndHalfTurnMapEveryPixelExactly) {
    for (const Size size : {Size{1, 1}, Size{4, 3}, Size{5, 6}, Size{64, 33}}) {
        const Frame source = Numbered(size.width, size.height, false);
        Frame same(size.width, size.height, true);
        tarnvel::TurnAboutCentre(source.buffer, same.buffer, Radians(0));
        Frame half(size.width, size.height, false);
        // Radians(180) is about 3.1415927, not exactly pi, so the sine is not exactly zero. The
        // pixels must nevertheless land exactly, (0, 0) of 4 x 3 coming from (3, 2).
        tarnvel::TurnAboutCentre(source.buffer, half.buffer, Radians(180));
        for (int32_t y = 0; y < size.height; ++y) {
            for (int32_t x = 0; x < size.width; ++x) {
                ASSERT_EQ(same.At(x, y), source.At(x, y));
                ASSERT_EQ(half.At(x, y), source.At(size.width - 1 - x, size.height - 1 - y));
            }
        }
    }
}

TEST(TurnAboutCentre, QuarterAnglesAgreeWithTheExactTurn) {
    const Frame source = Numbered(9, 5, false);
    // Angles count anticlockwise, which is why 270 degrees is paired with the clockwise turn.
    for (const auto& [degrees, direction] : {std::pair{270.0, tarnvel::QuarterTurn::Clockwise},
                                            std::pair{90.0, tarnvel::QuarterTurn::Anticlockwise}}) {
        Frame exact(5, 9, false);
        tarnvel::TurnQuarter(source.buffer, exact.buffer, direction);
        Frame about(5, 9, false);
        tarnvel::TurnAboutCentre(source.buffer, about.buffer, Radians(degrees));
        // Whole vectors can be compared because both frames have the same size and are top-down.
        EXPECT_EQ(about.pixels, exact.pixels) << degrees;
    }
}

// An eighth of a turn of a square leaves its corners outside the source.
TEST(TurnAboutCentre, PixelsWithoutSourceStayAsTheyWere) {
    // The odd side gives a pixel exactly at the centre, (10, 10), which any turn leaves in place.
    // A corner lies about 14.1 pixels from it, and at 45 degrees its source falls on an axis,
    // beyond the edge at 10.5.
    const Frame source = Numbered(21, 21, false);
    Frame result(21, 21, false);
    tarnvel::TurnAboutCentre(source.buffer, result.buffer, Radians(45));
    EXPECT_EQ(result.At(0, 0), kUntouched);
    EXPECT_EQ(result.At(20, 20), kUntouched);
    EXPECT_EQ(result.At(10, 10), source.At(10, 10));
}

}  // namespace
