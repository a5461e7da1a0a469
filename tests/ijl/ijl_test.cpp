// The JPEG library calls: the record, the file they write and every refusal.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include "ijl/decoded_image.h"
#include "ijl/ijl.h"
#include "ijl/jpeg_markers.h"
#include "kernel/scratch_folder.h"

namespace {

using namespace ijl;
using tarnvel::testing::DecodeWithDjpeg;
using tarnvel::testing::DecodeWithImageMagick;
using tarnvel::testing::ReadFile;
using tarnvel::testing::ReadJpegMarkers;
using tarnvel::testing::ScratchFolder;

// Bottom-up B,G,R rows padded to 4 bytes, the padding filled with a colour
// that must not show; the top-left quarter red, the top-right green, the
// bottom-left blue, the rest white.
struct DibPixels {
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;

    // The pitch rounds 3 * w up to a multiple of 4: a width of 37 takes 111 bytes, and (111 + 3) &
    // ~3 gives 112, one pad byte; a width of 4 takes 12 and needs none. The member order matters,
    // because bytes is sized from pitch.
    DibPixels(int32_t w, int32_t h) : width(w), height(h), pitch((3 * w + 3) & ~3), bytes(size_t(pitch) * h, 0x5A) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Integer halves: at 37 by 22, columns 0 to 17 are left and rows 0 to 10 are top,
                // so the odd column goes to the right.
                const bool top = y < h / 2, left = x < w / 2;
                uint8_t b = 255, g = 255, r = 255;
                if (top && left) b = g = 0;
                else if (top) b = r = 0;
                else if (left) g = r = 0;
                // Here y counts from the top of the picture, so y = 0 lands in the last row of
                // memory. The size_t casts keep the offset from being computed in 32 bits.
                uint8_t* pixel = &bytes[size_t(h - 1 - y) * pitch + 3 * x];  // first row in memory is the bottom
                pixel[0] = b, pixel[1] = g, pixel[2] = r;
            }
    }
};

// Gives each test a record that ijlInit has filled. TearDown expects ijlFree to succeed even where
// the test has already freed the record itself, as the first test does.
class LibraryRecord : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ijlInit(&record), IJL_OK); }
    void TearDown() override { EXPECT_EQ(ijlFree(&record), IJL_OK); }

    // The record only points at the pixels and at the name, so the DibPixels must outlive the
    // write and the name is kept in path. A negative DIBHeight says the rows are bottom-up: 37 by
    // 22 gives DIBHeight -22, JPGHeight 22 and 112 - 111 = 1 pad byte. Channels, colour order and
    // sampling are left alone.
    void Describe(const DibPixels& pixels, const std::string& file, int32_t quality) {
        path = file;
        record.DIBBytes = pixels.bytes.data();
        record.DIBWidth = pixels.width;
        record.DIBHeight = -pixels.height;
        record.DIBPadBytes = pixels.pitch - 3 * pixels.width;
        record.JPGFile = path.c_str();
        record.JPGWidth = pixels.width;
        record.JPGHeight = pixels.height;
        record.jquality = quality;
    }

    JPEG_CORE_PROPERTIES record{};
    std::string path;
};

TEST_F(LibraryRecord, InitSetsTheDefaultsAndFreeIsSafeTwice) {
    EXPECT_EQ(record.DIBChannels, 3);
    EXPECT_EQ(record.DIBColor, IJL_BGR);
    EXPECT_EQ(record.JPGChannels, 3);
    EXPECT_EQ(record.JPGSubSampling, IJL_444);
    EXPECT_NE(record.encoder, nullptr);
    EXPECT_EQ(ijlFree(&record), IJL_OK);
    EXPECT_EQ(record.encoder, nullptr);
    // A record that ijlInit never saw has no encoder, and freeing it must still report success.
    JPEG_CORE_PROPERTIES zeroed{};
    EXPECT_EQ(ijlFree(&zeroed), IJL_OK);
    EXPECT_EQ(ijlInit(nullptr), IJL_INVALID_ARGUMENT);
}

TEST_F(LibraryRecord, WritesAnUprightBaselineColourJpegThatOutsideDecodersRead) {
    ScratchFolder folder;
    const DibPixels pixels(37, 22);  // odd width: one pad byte a row
    Describe(pixels, folder / "grab.jpg", 90);
    ASSERT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);

    const auto markers = ReadJpegMarkers(ReadFile(path));
    EXPECT_TRUE(markers.baseline);
    EXPECT_EQ(markers.frameMarkers, 1);
    EXPECT_EQ(markers.width, 37);
    EXPECT_EQ(markers.height, 22);
    EXPECT_EQ(markers.sampling, (std::vector<uint8_t>{0x11, 0x11, 0x11}));  // 4:4:4

    for (const auto& decoded : {DecodeWithDjpeg(path), DecodeWithImageMagick(path)}) {
        ASSERT_FALSE(decoded.Empty());
        ASSERT_EQ(decoded.width, 37);
        ASSERT_EQ(decoded.height, 22);
        struct Corner {
            int32_t x, y;
            uint8_t r, g, b;
        };
        // The four corners have four different colours, so a flipped, mirrored or channel-swapped
        // picture fails at one of them. The point (8, 5) lies inside the red quarter, which covers
        // x below 18 and y below 11.
        for (const Corner& corner : {Corner{0, 0, 255, 0, 0}, Corner{36, 0, 0, 255, 0}, Corner{0, 21, 0, 0, 255},
                                     Corner{36, 21, 255, 255, 255}, Corner{8, 5, 255, 0, 0}}) {
            SCOPED_TRACE(::testing::Message() << corner.x << "," << corner.y);
            const uint8_t* pixel = decoded.At(corner.x, corner.y);
            // JPEG is lossy, so the colours may be off by up to 12 a channel.
            EXPECT_NEAR(pixel[0], corner.r, 12);
            EXPECT_NEAR(pixel[1], corner.g, 12);
            EXPECT_NEAR(pixel[2], corner.b, 12);
        }
    }
}

TEST_F(LibraryRecord, TopDownRowsAreReadTopDown) {
    ScratchFolder folder;
    DibPixels pixels(16, 16);
    // The same pixels with the rows reversed in memory and a positive height.
    std::vector<uint8_t> topDown(pixels.bytes.size());
    for (int32_t y = 0; y < 16; ++y)
        std::memcpy(&topDown[size_t(y) * pixels.pitch], &pixels.bytes[size_t(15 - y) * pixels.pitch], pixels.pitch);
    pixels.bytes = topDown;
    Describe(pixels, folder / "grab.jpg", 90);
    // Replaces the -16 that Describe set. If the sign were ignored, the rows would be read upside
    // down and the blue bottom-left quarter would appear at (0, 0), failing both the red and the
    // blue check below.
    record.DIBHeight = 16;
    ASSERT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);
    const auto decoded = DecodeWithDjpeg(path);
    ASSERT_FALSE(decoded.Empty());
    EXPECT_NEAR(decoded.At(0, 0)[0], 255, 12);  // red at the top left
    EXPECT_NEAR(decoded.At(0, 0)[2], 0, 12);
}

// A large image is encoded in bands joined with restart markers: it must
// decode to exactly what one pass over the whole image gives.
struct BandCase {
    int32_t width, height;
    IJL_JPGSUBSAMPLING sampling;
    bool bottomUp;
};

// GoogleTest finds this overload by its name and uses it to print the parameter when a case fails.
void PrintTo(const BandCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << (c.sampling == IJL_420 ? " 4:2:0" : " 4:4:4")
         << (c.bottomUp ? " bottom-up" : " top-down");
}

class LargeImage : public ::testing::TestWithParam<BandCase> {};

TEST_P(LargeImage, BandsDecodeExactlyAsOnePass) {
    const BandCase c = GetParam();
    ScratchFolder folder;
    DibPixels pixels(c.width, c.height);
    // Changes one group of three bytes in seven, with values that are the same on each run: bits
    // 24 to 31 of the product. The first byte changed is i = 9, since 9 / 3 = 3; 9 * 2654435761
    // shifted right by 24 is 1423, whose low eight bits are 143.
    for (std::size_t i = 0; i < pixels.bytes.size(); ++i)
        if ((i / 3) % 7 == 3) pixels.bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);  // detail in every band

    JPEG_CORE_PROPERTIES record{};
    ASSERT_EQ(ijlInit(&record), IJL_OK);
    const std::string path = folder / "large.jpg";
    record.DIBBytes = pixels.bytes.data();
    record.DIBWidth = record.JPGWidth = c.width;
    record.DIBHeight = c.bottomUp ? -c.height : c.height;
    record.JPGHeight = c.height;
    record.DIBPadBytes = pixels.pitch - 3 * c.width;
    record.JPGFile = path.c_str();
    record.JPGSubSampling = c.sampling;
    record.jquality = 90;
    ASSERT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);
    ijlFree(&record);

    const auto markers = ReadJpegMarkers(ReadFile(path));
    EXPECT_TRUE(markers.baseline);
    EXPECT_EQ(markers.width, c.width);
    EXPECT_EQ(markers.height, c.height);
    // Restart markers show that the picture really was written in bands; without them the
    // comparison with one pass would prove nothing about the joins.
    EXPECT_GT(markers.restartInterval, 0);
    EXPECT_GT(markers.restartMarkers, 0);
    EXPECT_TRUE(markers.restartsInOrder);
    EXPECT_TRUE(markers.endsWithEoi);

    // The reference: the whole image in one call to the library itself.
    tjhandle reference = tjInitCompress();
    // With a null pointer and size 0, tjCompress2 allocates the buffer itself, which is why tjFree
    // has to release it below.
    unsigned char* referenceBytes = nullptr;
    unsigned long referenceSize = 0;
    ASSERT_EQ(tjCompress2(reference, pixels.bytes.data(), c.width, pixels.pitch, c.height, TJPF_BGR, &referenceBytes,
                          &referenceSize, c.sampling == IJL_420 ? TJSAMP_420 : TJSAMP_444, 90,
                          c.bottomUp ? TJFLAG_BOTTOMUP : 0),
              0);
    // The length is passed explicitly because JPEG data contains zero bytes, at which a plain C
    // string would end.
    tarnvel::testing::WriteFile(folder / "reference.jpg",
                                std::string(reinterpret_cast<char*>(referenceBytes), referenceSize));
    tjFree(referenceBytes);
    tjDestroy(reference);

    // Both files go through the same decoder, so its rounding cancels out and the pixels can be
    // compared exactly rather than within a tolerance. A reference that could not be decoded has
    // width 0 and fails at the width check.
    const auto ours = DecodeWithDjpeg(path);
    const auto expected = DecodeWithDjpeg(folder / "reference.jpg");
    ASSERT_FALSE(ours.Empty());
    ASSERT_EQ(ours.width, expected.width);
    ASSERT_EQ(ours.height, expected.height);
    EXPECT_TRUE(ours.rgb == expected.rgb) << "the joined bands decode differently from one pass";
    EXPECT_EQ(DecodeWithImageMagick(path).rgb, ours.rgb);
}

// 1280 by 1024 divides evenly into blocks. 1203 by 901 does not: 1203 is 150 * 8 + 3 and 901 is
// 112 * 8 + 5, so blocks at the right and bottom edges are partly filled, and each row has 3 pad
// bytes. 9000 by 130 is very wide with few rows.
INSTANTIATE_TEST_SUITE_P(Bands, LargeImage,
                         ::testing::Values(BandCase{1280, 1024, IJL_444, true}, BandCase{1203, 901, IJL_444, true},
                                           BandCase{1203, 901, IJL_420, true}, BandCase{1100, 1000, IJL_444, false},
                                           BandCase{9000, 130, IJL_444, true}),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores; 1203 by 901 occurs twice and is told apart by its
                             // sampling.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.sampling == IJL_420 ? "_420" : "_444") +
                                    (info.param.bottomUp ? "_bottom_up" : "_top_down");
                         });

// libjpeg-turbo takes some of its choices from the environment; whatever
// they are, a large image (encoded in bands) is a file djpeg reads without a
// warning, with the very pixels of one plain pass.
class EncoderEnvironment : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    // Set before the test body runs, so the variable is there when ijlWrite compresses. The last
    // argument, 1, replaces a value that is already set.
    void SetUp() override { setenv(GetParam().first, GetParam().second, 1); }
    void TearDown() override { unsetenv(GetParam().first); }
};

TEST_P(EncoderEnvironment, ALargeImageIsStillOneValidJpeg) {
    ScratchFolder folder;
    constexpr int32_t kWidth = 1280, kHeight = 1024;
    DibPixels pixels(kWidth, kHeight);
    for (std::size_t i = 0; i < pixels.bytes.size(); ++i)
        if ((i / 3) % 5 == 2) pixels.bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);

    JPEG_CORE_PROPERTIES record{};
    ASSERT_EQ(ijlInit(&record), IJL_OK);
    const std::string path = folder / "large.jpg";
    record.DIBBytes = pixels.bytes.data();
    record.DIBWidth = record.JPGWidth = kWidth;
    record.DIBHeight = -kHeight;
    record.JPGHeight = kHeight;
    record.DIBPadBytes = pixels.pitch - 3 * kWidth;
    record.JPGFile = path.c_str();
    record.jquality = 90;
    ASSERT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);
    ijlFree(&record);
    const auto ours = DecodeWithDjpeg(path);
    // DecodeWithDjpeg returns an empty image whenever djpeg exits with anything but 0, and djpeg
    // does so for a warning too.
    ASSERT_FALSE(ours.Empty()) << "djpeg finds fault with the file (or warns)";

    // The reference, in one pass with the environment left as it is.
    unsetenv(GetParam().first);
    // The variable is gone by now; otherwise it would shape the reference as well, and the two
    // files could agree without being what a plain pass gives.
    tjhandle reference = tjInitCompress();
    unsigned char* referenceBytes = nullptr;
    unsigned long referenceSize = 0;
    ASSERT_EQ(tjCompress2(reference, pixels.bytes.data(), kWidth, pixels.pitch, kHeight, TJPF_BGR, &referenceBytes,
                          &referenceSize, TJSAMP_444, 90, TJFLAG_BOTTOMUP),
              0);
    tarnvel::testing::WriteFile(folder / "reference.jpg",
                                std::string(reinterpret_cast<char*>(referenceBytes), referenceSize));
    tjFree(referenceBytes);
    tjDestroy(reference);
    const auto expected = DecodeWithDjpeg(folder / "reference.jpg");
    ASSERT_EQ(ours.width, expected.width);
    ASSERT_EQ(ours.height, expected.height);
    EXPECT_TRUE(ours.rgb == expected.rgb) << "the file decodes to other pixels than one plain pass";
    EXPECT_EQ(DecodeWithImageMagick(path).rgb, ours.rgb);
}

INSTANTIATE_TEST_SUITE_P(Variables, EncoderEnvironment,
                         ::testing::Values(std::pair{"TJ_OPTIMIZE", "1"}, std::pair{"TJ_RESTART", "1"},
                                           std::pair{"TJ_RESTART", "3B"}, std::pair{"TJ_RESTART", "2"},
                                           std::pair{"TJ_PROGRESSIVE", "1"}, std::pair{"TJ_ARITHMETIC", "1"}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.first) + "_" + info.param.second;
                             // Makes the name fit for GoogleTest whatever a value contains. The
                             // cast is needed because std::isalnum is undefined for a negative
                             // char.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(LibraryRecord, TheQualityScalesTheStandardTables) {
    // The luminance table's first entry is 16 scaled by the quality.
    ScratchFolder folder;
    const DibPixels pixels(8, 8);
    // From quality 50 up the scale is 200 - 2 * quality percent, and an entry becomes (16 * scale
    // + 50) / 100 in whole numbers. Quality 90 gives (16 * 20 + 50) / 100 = 3, 75 gives 850 / 100
    // = 8 and 50 gives 16. Quality 100 would give 0, which is raised to 1.
    for (const auto& [quality, first] : {std::pair{90, 3}, std::pair{75, 8}, std::pair{50, 16}, std::pair{100, 1}}) {
        SCOPED_TRACE(quality);
        Describe(pixels, folder / ("q" + std::to_string(quality) + ".jpg"), quality);
        ASSERT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);
        const auto markers = ReadJpegMarkers(ReadFile(path));
        ASSERT_EQ(markers.firstTable.size(), 64u);
        EXPECT_EQ(markers.firstTable[0], first);
    }
}

TEST_F(LibraryRecord, RefusesWhatItCannotWriteAndTouchesNoFile) {
    ScratchFolder folder;
    const DibPixels pixels(4, 4);
    struct Case {
        const char* what;
        void (*spoil)(JPEG_CORE_PROPERTIES&);
        IJLERR expected;
    };
    // The zero and too-tall cases change the DIB and the JPG side together, so that they don't
    // count as scaling; the scaling case changes JPGWidth alone. JPEG stores the height in 16
    // bits, so 70000 cannot be written at all.
    const Case cases[] = {
        {"no pixels", [](JPEG_CORE_PROPERTIES& r) { r.DIBBytes = nullptr; }, IJL_INVALID_ARGUMENT},
        {"no file name", [](JPEG_CORE_PROPERTIES& r) { r.JPGFile = nullptr; }, IJL_INVALID_ARGUMENT},
        {"empty file name", [](JPEG_CORE_PROPERTIES& r) { r.JPGFile = ""; }, IJL_INVALID_ARGUMENT},
        {"zero width", [](JPEG_CORE_PROPERTIES& r) { r.DIBWidth = r.JPGWidth = 0; }, IJL_INVALID_ARGUMENT},
        {"zero height", [](JPEG_CORE_PROPERTIES& r) { r.DIBHeight = r.JPGHeight = 0; }, IJL_INVALID_ARGUMENT},
        {"negative padding", [](JPEG_CORE_PROPERTIES& r) { r.DIBPadBytes = -1; }, IJL_INVALID_ARGUMENT},
        {"quality 0", [](JPEG_CORE_PROPERTIES& r) { r.jquality = 0; }, IJL_INVALID_ARGUMENT},
        {"quality 101", [](JPEG_CORE_PROPERTIES& r) { r.jquality = 101; }, IJL_INVALID_ARGUMENT},
        {"scaling", [](JPEG_CORE_PROPERTIES& r) { r.JPGWidth = 8; }, IJL_UNSUPPORTED_LAYOUT},
        {"four channels", [](JPEG_CORE_PROPERTIES& r) { r.DIBChannels = 4; }, IJL_UNSUPPORTED_LAYOUT},
        {"unknown sampling", [](JPEG_CORE_PROPERTIES& r) { r.JPGSubSampling = IJL_JPGSUBSAMPLING(9); },
         IJL_UNSUPPORTED_LAYOUT},
        {"not initialised", [](JPEG_CORE_PROPERTIES& r) { ijlFree(&r); }, IJL_NOT_INITIALISED},
        {"too tall for JPEG", [](JPEG_CORE_PROPERTIES& r) { r.DIBHeight = -70000; r.JPGHeight = 70000; },
         IJL_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Describe(pixels, folder / "grab.jpg", 90);
        c.spoil(record);
        EXPECT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), c.expected);
        // No file at all may appear, so a refusal has to come before the output is created.
        EXPECT_TRUE(folder.Names().empty());
        // The "not initialised" case has freed the encoder, and the cases after it need a live
        // one.
        if (!record.encoder) {
            ASSERT_EQ(ijlInit(&record), IJL_OK);
        }
    }
    // The last case left a height of 70000 in the record; a valid description makes sure the mode
    // alone is refused next.
    Describe(pixels, folder / "grab.jpg", 90);
    EXPECT_EQ(ijlWrite(&record, IJLIOTYPE(2)), IJL_UNSUPPORTED_MODE);
    EXPECT_EQ(ijlWrite(nullptr, IJL_JFILE_WRITEWHOLEIMAGE), IJL_INVALID_ARGUMENT);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(LibraryRecord, AFolderThatDoesNotExistCannotBeOpened) {
    ScratchFolder folder;
    const DibPixels pixels(4, 4);
    Describe(pixels, folder / "missing/grab.jpg", 90);
    EXPECT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_FILE_OPEN_ERROR);
    EXPECT_TRUE(folder.Names().empty());
}

// Writes under a file-size limit in a child process; the child's result.
IJLERR WriteUnderSizeLimit(const std::string& path, rlim_t limit) {
    // The limit and the ignored signal apply to a whole process, so they are set in a child and
    // end with it, leaving the test program as it was.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        const DibPixels pixels(256, 256);
        JPEG_CORE_PROPERTIES record{};
        if (ijlInit(&record) != IJL_OK) _exit(100);
        record.DIBBytes = pixels.bytes.data();
        record.DIBWidth = record.JPGWidth = 256;
        record.DIBHeight = -256;
        record.JPGHeight = 256;
        record.DIBPadBytes = 0;
        record.JPGFile = path.c_str();
        record.jquality = 90;
        const IJLERR result = ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE);
        ijlFree(&record);
        // An exit status holds 0 to 255, so the result, zero or negative, travels with its sign
        // turned and the parent turns it back. _exit keeps the child from running the test
        // program's own exit handlers.
        _exit(static_cast<uint8_t>(-result));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 1 stands for a child that did not exit normally; it cannot be mistaken for a passed-back
    // result, which is never positive.
    return WIFEXITED(status) ? -static_cast<IJLERR>(WEXITSTATUS(status)) : 1;
}

TEST(IjlWrite, AWriteThatFailsMidwayLeavesNoPartialFile) {
    ScratchFolder folder;
    EXPECT_EQ(WriteUnderSizeLimit(folder / "new.jpg", 512), IJL_FILE_WRITE_ERROR);
    EXPECT_TRUE(folder.Names().empty());  // the file it made is gone again

    // A file that was there stays as it was, with nothing beside it.
    tarnvel::testing::WriteFile(folder / "given.jpg", "the old picture");
    EXPECT_EQ(WriteUnderSizeLimit(folder / "given.jpg", 512), IJL_FILE_WRITE_ERROR);
    EXPECT_EQ(ReadFile(folder / "given.jpg"), "the old picture");
    // The listing must hold that one name, so a temporary file left beside it would fail here.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"given.jpg"});

    // The same call without a limit succeeds, which shows that the failures above come from the
    // limit and not from the way the child is set up.
    EXPECT_EQ(WriteUnderSizeLimit(folder / "roomy.jpg", RLIM_INFINITY), IJL_OK);
    EXPECT_FALSE(DecodeWithDjpeg(folder / "roomy.jpg").Empty());
}

}  // namespace
