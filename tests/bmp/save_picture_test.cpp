// The runtime's BMP writer: files ImageMagick reads back pixel for pixel, and
// replacing a file without ever losing it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

#include "ijl/decoded_image.h"
#include "kernel/scratch_folder.h"
#include "numbers/runtime_error.h"
#include "runtime/bmp/save_picture.h"
#include "save/test_pictures.h"

namespace {

using namespace tarnvel::testing;

// The caller must make sure that at + count lies within bytes, as nothing is checked here.
uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
    uint32_t value = 0;
    // Goes from the highest byte down, so 36 00 00 00 in hex gives 54. The cast to uint8_t keeps a
    // byte above 7F from being sign-extended into the higher bits.
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Zero stands for a save that raised nothing. Only RuntimeError is turned into a number; another
// exception leaves the helper and fails the test.
int32_t SaveErrorNumber(const ole::PictureRef& picture, const std::string& path) {
    try {
        runtime::SavePicture(picture, path);
    } catch (const platform::RuntimeError& error) {
        return error.Number();
    }
    return 0;
}

class BmpWriter : public ::testing::Test {
protected:
    // Runs after the test body's locals are destroyed but while the fixture's members still live,
    // so a picture kept in a test's local variable does not count as a leak.
    void TearDown() override { EXPECT_TRUE(leaks.Clean()) << "a bitmap or picture leaked"; }

    LeakCheck leaks;
    ScratchFolder folder;
};

struct FormatCase {
    gdi::PixelFormat format;
    int32_t width, height;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << static_cast<int>(c.format) << " " << c.width << "x" << c.height;
}

std::string FormatCaseName(const ::testing::TestParamInfo<FormatCase>& info) {
    // Indexed by the enum's numeric value, so the order must follow PixelFormat's enumerators and
    // a format added to the cases needs a name here. A case comes out as Bgrx32_37x23.
    const char* const names[] = {"Indexed8", "Bgr24", "Bgrx32"};
    return std::string(names[static_cast<int>(info.param.format)]) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

class BmpOfEveryFormat : public BmpWriter, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BmpOfEveryFormat, ImageMagickReadsBackEveryPixel) {
    const auto [format, width, height] = GetParam();
    const std::string path = folder / "shot.bmp";
    {
        // The inner block destroys the picture before the file is read, so the checks below rest
        // on what was written alone.
        const ole::PictureRef picture = MakePicture(format, width, height, Noise);
        runtime::SavePicture(picture, path);
    }

    const std::string bytes = ReadFile(path);
    // Each row is padded to a multiple of four bytes: 37 pixels take 111 bytes and are stored in
    // 112.
    const uint32_t rowBytes = (3 * width + 3) & ~3;
    // For 37 x 23 this is 54 + 112 x 23 = 2630 bytes. It is an ASSERT because the header and
    // padding checks below index into bytes and need the full length.
    ASSERT_EQ(bytes.size(), 54u + rowBytes * height);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(LittleEndian(bytes, 2, 4), bytes.size());  // bfSize
    EXPECT_EQ(LittleEndian(bytes, 10, 4), 54u);          // bfOffBits
    EXPECT_EQ(LittleEndian(bytes, 14, 4), 40u);          // biSize
    EXPECT_EQ(LittleEndian(bytes, 18, 4), static_cast<uint32_t>(width));
    EXPECT_EQ(LittleEndian(bytes, 22, 4), static_cast<uint32_t>(height));  // positive: bottom-up
    EXPECT_EQ(LittleEndian(bytes, 28, 2), 24u);
    EXPECT_EQ(LittleEndian(bytes, 30, 4), 0u);  // BI_RGB
    EXPECT_EQ(LittleEndian(bytes, 34, 4), rowBytes * height);
    for (int32_t row = 0; row < height; ++row)
        for (uint32_t pad = 3 * width; pad < rowBytes; ++pad) ASSERT_EQ(bytes[54 + row * rowBytes + pad], 0);

    const DecodedImage decoded = DecodeWithImageMagick(path);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = decoded.At(x, y);
            ASSERT_EQ((Rgb{pixel[0], pixel[1], pixel[2]}), PaintedColour(format, Noise, x, y)) << x << "," << y;
        }
}

// Widths 1 to 4 go through every padding length: rows of 3, 6, 9 and 12 bytes need 1, 2, 3 and 0
// bytes of padding.
INSTANTIATE_TEST_SUITE_P(Formats, BmpOfEveryFormat,
                         ::testing::Values(FormatCase{gdi::PixelFormat::Bgrx32, 37, 23},
                                           FormatCase{gdi::PixelFormat::Bgr24, 37, 23},
                                           FormatCase{gdi::PixelFormat::Indexed8, 37, 23},
                                           FormatCase{gdi::PixelFormat::Bgrx32, 1, 3},
                                           FormatCase{gdi::PixelFormat::Bgrx32, 2, 3},
                                           FormatCase{gdi::PixelFormat::Bgrx32, 3, 3},
                                           FormatCase{gdi::PixelFormat::Bgrx32, 4, 3},
                                           // taller than one write: rows cross the chunks
                                           FormatCase{gdi::PixelFormat::Bgrx32, 1001, 700}),
                         FormatCaseName);

// Three corners of different colours tell the directions apart: a file written upside down would
// show blue at the top left, and a mirrored one green.
TEST_F(BmpWriter, TheTopLeftPixelIsTheFilesTopLeft) {
    const auto colour = [](int32_t x, int32_t y) { return Quarters(20, 10, x, y); };
    const std::string path = folder / "quarters.bmp";
    runtime::SavePicture(MakePicture(gdi::PixelFormat::Bgrx32, 20, 10, colour), path);
    const DecodedImage decoded = DecodeWithImageMagick(path);
    ASSERT_EQ(decoded.width, 20);
    EXPECT_EQ((Rgb{decoded.At(0, 0)[0], decoded.At(0, 0)[1], decoded.At(0, 0)[2]}), (Rgb{255, 0, 0}));
    EXPECT_EQ((Rgb{decoded.At(19, 0)[0], decoded.At(19, 0)[1], decoded.At(19, 0)[2]}), (Rgb{0, 255, 0}));
    EXPECT_EQ((Rgb{decoded.At(0, 9)[0], decoded.At(0, 9)[1], decoded.At(0, 9)[2]}), (Rgb{0, 0, 255}));
}

TEST_F(BmpWriter, ReplacingKeepsThePermissionBits) {
    const std::string path = folder / "shot.bmp";
    WriteFile(path, "old");
    // An unusual mode, so that a replacement created with common default permissions would not
    // pass by chance. chmod sets it exactly, whatever the umask.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    runtime::SavePicture(MakePicture(gdi::PixelFormat::Bgrx32, 5, 5, Noise), path);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0604u);
    EXPECT_EQ(DecodeWithImageMagick(path).width, 5);
    // The folder must hold this one name, so a temporary file left beside the result fails the
    // test.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.bmp"});
}

TEST_F(BmpWriter, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    const std::string path = folder / "locked.bmp";
    WriteFile(path, "precious");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(SaveErrorNumber(MakePicture(gdi::PixelFormat::Bgrx32, 5, 5, Noise), path), 70);
    // The error number alone would not show that the file survived, so its contents are compared,
    // and then the folder is searched for leftovers.
    EXPECT_EQ(ReadFile(path), "precious");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked.bmp"});
}

TEST_F(BmpWriter, NoPictureAndNoFolderRaiseAndWriteNothing) {
    EXPECT_EQ(SaveErrorNumber(ole::PictureRef(), folder / "none.bmp"), 481);
    // Any error will do for the missing folder; zero would mean that the save had gone through.
    EXPECT_NE(SaveErrorNumber(MakePicture(gdi::PixelFormat::Bgrx32, 5, 5, Noise), folder / "missing/x.bmp"), 0);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(BmpWriter, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporaryFile) {
    const ole::PictureRef picture = MakePicture(gdi::PixelFormat::Bgrx32, 300, 300, Noise);
    const std::string path = folder / "shot.bmp";
    const std::string old(5000, 'o');
    WriteFile(path, old);

    // The file size limit is set in a child process because it would otherwise stay in force for
    // the tests that follow. The picture is made before the fork, so the child has only to save
    // it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the writer can report.
        signal(SIGXFSZ, SIG_IGN);
        // 300 x 300 pixels at three bytes each and 54 bytes of header make the 270 054, so the
        // limit is reached after part of the file is written.
        const rlimit limit{100'000, 100'000};  // the BMP needs 270 054 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit ends the child without running the parent's exit handlers or the rest of the test
        // in it. The verdict travels back as the exit status, 0 for the expected error.
        _exit(SaveErrorNumber(picture, path) == 61 ? 0 : 1);  // Disk full
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.bmp"});
}

}  // namespace
