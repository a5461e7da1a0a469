// The PNG writer on pictures large enough to be compressed in several bands:
// an outside decoder reads every pixel back, and a missing row or a refusing
// sink ends the write at once with a reason.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ijl/decoded_image.h"
#include "png/png_writer.h"

namespace {

using tarnvel::testing::DecodedImage;
using tarnvel::testing::DecodeWithImageMagick;

// B,G,R rows: the top half repeats one row (the Up filter wins there), the
// rest is noise, so that both filters and every band boundary are exercised.
struct Picture {
    // Rows are packed without padding, so a pixel starts at (y * width + x) * 3. The casts to
    // size_t keep that product out of 32-bit arithmetic.
    Picture(int32_t width, int32_t height) : width(width), height(height), bgr(std::size_t(width) * height * 3) {
        // A fixed seed gives the same noise in each run, so a failure can be repeated.
        uint32_t state = 12345;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* pixel = &bgr[(std::size_t(y) * width + x) * 3];
                if (y < height / 2) {
                    // No y enters these values, so the rows are equal. They wrap at 256: at x = 86
                    // the first byte is 258 - 256 = 2.
                    pixel[0] = uint8_t(x * 3), pixel[1] = uint8_t(x * 5), pixel[2] = uint8_t(x * 7);
                } else {
                    // The state moves on for each byte, and its unsigned overflow is well defined.
                    // The shift leaves nine bits, of which the cast keeps the low eight.
                    for (int i = 0; i < 3; ++i) pixel[i] = uint8_t((state = state * 1103515245u + 12345u) >> 23);
                }
            }
        }
    }
    // The callback holds this picture's address, so the picture must outlive the rows and must not
    // be moved meanwhile.
    png::ImageRows Rows() const {
        png::ImageRows rows;
        rows.width = width;
        rows.height = height;
        rows.bgrRow = [this](int32_t y) -> const uint8_t* { return bgr.data() + std::size_t(y) * width * 3; };
        return rows;
    }
    int32_t width, height;
    std::vector<uint8_t> bgr;
};

// The process id keeps test programs running at the same time off each other's files. An empty
// TMPDIR counts as unset.
std::string ScratchPath(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/tarnvel-png-writer-" + std::to_string(getpid()) + "-" + name;
}

TEST(PngWriterInBands, AnOutsideDecoderReadsEveryPixelOfEveryBand) {
    // 2,101 and 5,761 bytes a filtered row: several bands, the last one short.
    for (const auto& [width, height] : {std::pair{700, 509}, {1920, 1080}, {9000, 33}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Picture picture(width, height);
        const std::string path = ScratchPath("bands.png");
        std::ofstream file(path, std::ios::binary);
        std::string error;
        ASSERT_TRUE(png::WritePng(
            picture.Rows(),
            [&file](const void* data, std::size_t size) {
                file.write(static_cast<const char*>(data), std::streamsize(size));
                // A failed write leaves the stream false, which refuses the bytes and ends the
                // write.
                return bool(file);
            },
            error))
            << error;
        // Closing flushes what the stream still buffers; without it the decoder could read a file
        // cut short.
        file.close();
        const DecodedImage decoded = DecodeWithImageMagick(path);
        // Removed before the checks, since a failing ASSERT leaves the test at once.
        std::remove(path.c_str());
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* want = &picture.bgr[(std::size_t(y) * width + x) * 3];
                const uint8_t* got = decoded.At(x, y);
                // The source is B,G,R and the decoded pixel R,G,B, hence the crossed indexes.
                // ASSERT stops at the first wrong pixel instead of reporting each one.
                ASSERT_TRUE(got[0] == want[2] && got[1] == want[1] && got[2] == want[0]) << x << "," << y;
            }
        }
    }
}

TEST(PngWriterInBands, AMissingRowInALaterBandFailsTheWriteWithItsReason) {
    const Picture picture(1920, 1080);
    png::ImageRows rows = picture.Rows();
    // A copy of the original callback: one that called rows.bgrRow instead would call itself.
    const auto whole = rows.bgrRow;
    rows.bgrRow = [whole](int32_t y) -> const uint8_t* { return y == 1000 ? nullptr : whole(y); };
    std::string written;
    std::string error;
    EXPECT_FALSE(png::WritePng(
        rows,
        [&written](const void* data, std::size_t size) {
            written.append(static_cast<const char*>(data), size);
            return true;
        },
        error));
    EXPECT_EQ(error, "a row of the picture could not be read");
    // IEND names the chunk that closes a PNG. The sink accepts everything here, so only the
    // missing row can keep it out.
    EXPECT_EQ(written.find("IEND"), std::string::npos) << "a failed write must not look complete";
}

TEST(PngWriterInBands, ASinkThatRefusesIsNotCalledAgain) {
    const Picture picture(1920, 1080);
    // The picture must need at least 20 sink calls, or the last case would never refuse and the
    // write would succeed.
    for (const int refusedCall : {1, 2, 7, 20}) {
        SCOPED_TRACE(refusedCall);
        int calls = 0;
        int callsAfterRefusal = 0;
        std::string error;
        EXPECT_FALSE(png::WritePng(
            picture.Rows(),
            [&](const void*, std::size_t) {
                ++calls;
                if (calls > refusedCall) ++callsAfterRefusal;
                // With refusedCall 2, call 1 is accepted and call 2 refused; a third would be
                // counted as a call after the refusal.
                return calls < refusedCall;
            },
            error));
        EXPECT_EQ(error, "the bytes could not be written");
        EXPECT_EQ(callsAfterRefusal, 0);
    }
}

}  // namespace
