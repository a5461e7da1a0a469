// The PNG writer: files read back pixel for pixel by an outside decoder, the
// errors it raises, and replacing a file without ever losing it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "display/test_desktop.h"
#include "ijl/decoded_image.h"
#include "kernel/adverse_conditions.h"
#include "kernel/scratch_folder.h"
#include "numbers/runtime_error.h"
#include "save/dib_section.h"
#include "save/save_png.h"
#include "save/test_pictures.h"

namespace {

using tarnvel::DibSection;
using tarnvel::SavePng;
using namespace tarnvel::testing;

platform::RuntimeError SaveError(DibSection& dib, const std::string& path) {
    try {
        EXPECT_TRUE(SavePng(dib, path));
    } catch (const platform::RuntimeError& error) {
        return error;
    }
    return {0, "", ""};
}

class PngWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display::InstallTestDesktop(64, 48); }
    void TearDown() override {
        dib.Release();
        EXPECT_TRUE(leaks.Clean()) << "a device context, bitmap or picture leaked";
    }
    void Load(int32_t width, int32_t height, const PixelColour& colour) {
        dib.CreateFromPicture(MakePicture(gdi::PixelFormat::Bgrx32, width, height, colour));
        ASSERT_NE(dib.Bits(), nullptr);
    }
    void ExpectExactly(const std::string& path, int32_t width, int32_t height, const PixelColour& colour) {
        const DecodedImage decoded = DecodeWithImageMagick(path);
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const Rgb expected = colour(x, y);
                const uint8_t* got = decoded.At(x, y);
                ASSERT_EQ((Rgb{got[0], got[1], got[2]}), expected) << x << "," << y;
            }
    }

    LeakCheck leaks;
    ScratchFolder folder;
    DibSection dib;
};

TEST_F(PngWriter, AnOutsideDecoderReadsEveryPixelUprightAtEveryRowPadding) {
    // Widths 1 to 4 carry 1, 2, 3 and 0 filler bytes a DIB row; noise defeats every filter.
    for (const auto& [width, height] : {std::pair{1, 9}, {2, 9}, {3, 9}, {4, 9}, {41, 27}, {300, 7}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const PixelColour colour = width > 4 ? PixelColour(Noise) : [h = height](int32_t x, int32_t y) {
            return y < h / 2 ? Rgb{255, uint8_t(x * 60), 0} : Rgb{0, 0, 255};
        };
        Load(width, height, colour);
        const std::string path = folder / ("shot" + std::to_string(width) + ".png");
        ASSERT_TRUE(SavePng(dib, path));
        EXPECT_EQ(ReadFile(path).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        ExpectExactly(path, width, height, colour);
        dib.Release();
    }
}

// The new picture takes the time of writing, or rsync's quick check and every
// "changed since" backup would pass it by.
TEST_F(PngWriter, ReplacingKeepsTheOldFilesPermissionsOwnerAndGroupButNotItsTimes) {
    Load(16, 16, Noise);
    const std::string path = folder / "shot.png";
    WriteFile(path, "the old picture");
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);  // nobody's
    }
    const timespec times[2] = {{1'000'000'000, 0}, {900'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    ASSERT_TRUE(SavePng(dib, path));
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(StatOf(path).st_uid, 65534u);
        EXPECT_EQ(StatOf(path).st_gid, 65534u);
    }
    EXPECT_GT(StatOf(path).st_mtim.tv_sec, 1'700'000'000);  // now, not the old file's
    ExpectExactly(path, 16, 16, Noise);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngWriter, RefusalsLeaveEverythingAsItWas) {
    Load(8, 8, Noise);
    const std::string locked = folder / "locked.png";
    WriteFile(locked, "precious");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(SaveError(dib, locked).Number(), 70);
    EXPECT_EQ(ReadFile(locked), "precious");

    ASSERT_EQ(mkdir((folder / "folder.png").c_str(), 0755), 0);
    EXPECT_EQ(SaveError(dib, folder / "folder.png").Number(), 75);
    EXPECT_NE(SaveError(dib, folder / "missing/shot.png").Number(), 0);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"folder.png", "locked.png"}));

    DibSection empty;  // never made: no pixels
    EXPECT_NE(SaveError(empty, folder / "empty.png").Number(), 0);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"folder.png", "locked.png"}));
}

TEST_F(PngWriter, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporaryFile) {
    Load(256, 256, Noise);  // noise compresses badly: far more than the limit below
    const std::string path = folder / "shot.png";
    const std::string old(5000, 'o');
    WriteFile(path, old);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SavePng(dib, path);
            _exit(1);
        } catch (const platform::RuntimeError& error) {
            _exit(error.Number() != 0 ? 0 : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it reported success; 2: another error";
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.png"});
}

// A folder of root's that takes no new file from nobody, and a PNG of root's
// that nobody may write: nobody's save goes over the old file in place. With
// room, it is the new picture, whole, with the time of writing and the old
// owner; past a file-size limit, the old picture byte for byte.
TEST_F(PngWriter, InAFolderThatTakesNoNewFileTheOldPictureIsReplacedWholeOrKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "locked").c_str(), 0755), 0);
    const std::string path = folder / "locked/shot.png";
    const auto stripes = [](int32_t x, int32_t) { return x < 4 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; };
    Load(8, 8, stripes);
    ASSERT_TRUE(SavePng(dib, path));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const std::string old = ReadFile(path);
    const ino_t inode = StatOf(path).st_ino;
    dib.Release();

    Load(256, 256, Noise);  // far more than the limit below
    const std::string limited = InChildProcess([&]() -> std::string {
        if (!BecomeNobody()) return "could not become nobody";
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        const platform::RuntimeError error = SaveError(dib, path);
        if (error.Number() != 61) return "error " + std::to_string(error.Number()) + ": " + error.Cause();
        return error.Cause() == "The file would be larger than the system allows." ? "" : error.Cause();
    });
    EXPECT_EQ(limited, "");
    EXPECT_TRUE(ReadFile(path) == old) << "the old picture, byte for byte";
    ExpectExactly(path, 8, 8, stripes);

    const std::string saved = InChildProcess([&]() -> std::string {
        if (!BecomeNobody()) return "could not become nobody";
        const platform::RuntimeError error = SaveError(dib, path);
        return error.Number() == 0 ? "" : "error " + std::to_string(error.Number()) + ": " + error.Cause();
    });
    EXPECT_EQ(saved, "");
    ExpectExactly(path, 256, 256, Noise);
    const struct stat now = StatOf(path);
    EXPECT_EQ(now.st_ino, inode) << "written in place";
    EXPECT_EQ(now.st_uid, 0u);
    EXPECT_EQ(now.st_mode & 07777, 0666u);
    EXPECT_GT(now.st_mtim.tv_sec, 1'700'000'000) << "the time of writing";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked"});
}

}  // namespace
