// The JPEG writer: files read by outside decoders, the errors it raises, and
// replacing a file without ever losing it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/test_desktop.h"
#include "ijl/decoded_image.h"
#include "ijl/jpeg_markers.h"
#include "kernel/scratch_folder.h"
#include "numbers/runtime_error.h"
#include "save/dib_section.h"
#include "save/save_jpeg.h"
#include "save/test_pictures.h"
#include "support/failing_allocation.h"

namespace {

using tarnvel::DibSection;
using tarnvel::SaveJpeg;
using namespace tarnvel::testing;

// glibc fills program_invocation_short_name from argv[0] without its folder, so the expected
// source follows whatever the test binary is called.
std::string ErrorSource() { return std::string(program_invocation_short_name) + ".mIntelJPEGLibrary"; }

// The error SaveJpeg raised, or number 0 when it returned true.
platform::RuntimeError SaveError(DibSection& dib, const std::string& path) {
    try {
        // A false return without an exception is reported here as a failure, because the number 0
        // returned below would otherwise look like success. Exceptions of other types pass through
        // to the caller.
        EXPECT_TRUE(SaveJpeg(dib, path, 90));
    } catch (const platform::RuntimeError& error) {
        return error;
    }
    return {0, "", ""};
}

// utimensat takes the access time first and the modification time second. A failed ASSERT here
// leaves only this helper; the calling test carries on.
void SetTimes(const std::string& path, timespec access, timespec modification) {
    const timespec times[2] = {access, modification};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class JpegWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display::InstallTestDesktop(64, 48); }
    void TearDown() override {
        // Must come before the leak check: the dib member is destroyed only after TearDown, so
        // without this its bitmap would still be held when leaks is asked.
        dib.Release();  // as Save As does when the command ends
        EXPECT_TRUE(leaks.Clean()) << "a device context, bitmap or picture leaked";
    }

    // A DIB section of the picture, as Save As makes it.
    void Load(int32_t width, int32_t height, const PixelColour& colour) {
        dib.CreateFromPicture(MakePicture(gdi::PixelFormat::Bgrx32, width, height, colour));
        ASSERT_NE(dib.Bits(), nullptr);
    }

    LeakCheck leaks;
    ScratchFolder folder;
    DibSection dib;
};

// Neither 41 nor 27 is a multiple of 8, so the right and bottom edges fall inside partly filled
// JPEG blocks. The picture is compared pixel by pixel, which would expose a flip, a mirroring or
// swapped red and blue. Two independent decoders have to agree with it.
TEST_F(JpegWriter, OutsideDecodersReadItUprightUnmirroredAndAtItsSize) {
    const int32_t width = 41, height = 27;
    const auto colour = [&](int32_t x, int32_t y) { return Quarters(width, height, x, y); };
    Load(width, height, colour);
    const std::string path = folder / "shot.jpg";
    ASSERT_TRUE(SaveJpeg(dib, path, 90));

    const JpegMarkers markers = ReadJpegMarkers(ReadFile(path));
    EXPECT_TRUE(markers.baseline);
    // 0x11 is a sampling factor of 1 both across and down; with it on all three components, the
    // colour is stored at full resolution.
    EXPECT_EQ(markers.sampling, (std::vector<uint8_t>{0x11, 0x11, 0x11}));
    ASSERT_EQ(markers.firstTable.size(), 64u);
    // The standard luminance table starts with 16. The usual libjpeg scaling for quality 90 is 200
    // - 2 * 90 = 20 percent, and (16 * 20 + 50) / 100 gives 3 in whole numbers.
    EXPECT_EQ(markers.firstTable[0], 3);  // the luminance table at quality 90

    for (const DecodedImage& decoded : {DecodeWithDjpeg(path), DecodeWithImageMagick(path)}) {
        ASSERT_FALSE(decoded.Empty());
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        double error = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const Rgb expected = colour(x, y);
                const uint8_t* pixel = decoded.At(x, y);
                error += std::abs(pixel[0] - expected.r) + std::abs(pixel[1] - expected.g) +
                         std::abs(pixel[2] - expected.b);
            }
        // The mean difference per channel, over 3 * 41 * 27 = 3321 samples. JPEG is lossy, so an
        // exact match cannot be asked for.
        EXPECT_LT(error / (3.0 * width * height), 4.0);
        const uint8_t* topLeft = decoded.At(0, 0);
        EXPECT_GT(topLeft[0], 240);
        EXPECT_LT(topLeft[1], 16);
        EXPECT_LT(topLeft[2], 16);
    }
}

TEST_F(JpegWriter, EveryRowPaddingReadsStraight) {
    // Widths 1 to 4 carry 1, 2, 3 and 0 filler bytes a row: a wrong count skews the rows.
    for (int32_t width = 1; width <= 4; ++width) {
        SCOPED_TRACE(width);
        // The colour changes at row 8, on the edge between two 8-row blocks, so no block mixes red
        // and blue and the tolerance of 24 is enough. The rows checked, 0, 5, 10 and 15, lie two
        // on each side.
        const auto colour = [](int32_t, int32_t y) { return y < 8 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; };
        Load(width, 16, colour);
        const std::string path = folder / ("narrow" + std::to_string(width) + ".jpg");
        ASSERT_TRUE(SaveJpeg(dib, path, 90));
        const DecodedImage decoded = DecodeWithDjpeg(path);
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, 16);
        for (int32_t y : {0, 5, 10, 15})
            for (int32_t x = 0; x < width; ++x) {
                const Rgb expected = colour(x, y);
                EXPECT_NEAR(decoded.At(x, y)[0], expected.r, 24) << x << "," << y;
                EXPECT_NEAR(decoded.At(x, y)[2], expected.b, 24) << x << "," << y;
            }
    }
}

TEST_F(JpegWriter, ANewFileGetsTheModeOfANewFile) {
    Load(8, 8, Noise);
    const mode_t previous = umask(027);
    const bool saved = SaveJpeg(dib, folder / "new.jpg", 90);
    // The umask belongs to the whole process, so it is put back before any ASSERT can leave the
    // test. A new file's usual 0666 without the bits of 027 gives the 0640 expected below.
    umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(StatOf(folder / "new.jpg").st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.jpg"});
    EXPECT_GT(StatOf(folder / "new.jpg").st_mtim.tv_sec, 1'700'000'000);  // now, not a remembered time
}

// The new picture takes the time of writing, or rsync's quick check and every
// "changed since" backup would pass it by.
TEST_F(JpegWriter, ReplacingKeepsTheOldFilesPermissionsOwnerAndGroupButNotItsTimes) {
    Load(16, 16, Noise);
    const std::string path = folder / "shot.jpg";
    WriteFile(path, "the old picture");
    // A mode that the common umasks do not produce for a new file, so finding it afterwards shows
    // that it was taken from the old one.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    // Only root may give a file to another user, so ownership is checked just in that case.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);  // nobody's
    }
    // Both times lie well below the 1'700'000'000 limit used below, so a time carried over from
    // the old file would fail the test. This has to follow WriteFile, which sets the times itself.
    SetTimes(path, {1'000'000'000, 123'456'700}, {900'000'000, 987'654'300});

    ASSERT_TRUE(SaveJpeg(dib, path, 90));
    // Taken before the decoder runs, because reading the file can move its access time and would
    // hide one kept from the old file.
    const struct stat status = StatOf(path);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
    }
    EXPECT_GT(status.st_atim.tv_sec, 1'700'000'000);  // now, not the old file's
    EXPECT_GT(status.st_mtim.tv_sec, 1'700'000'000);
    EXPECT_EQ(DecodeWithDjpeg(path).width, 16);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
}

TEST_F(JpegWriter, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    // Refused by its attribute, so also when the tests run as root.
    Load(8, 8, Noise);
    const std::string path = folder / "locked.jpg";
    WriteFile(path, "precious");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // An old time is set so that even a rewrite with the same bytes would show up in the
    // modification time.
    SetTimes(path, {1'000'000'000, 0}, {1'000'000'000, 0});

    const platform::RuntimeError error = SaveError(dib, path);
    EXPECT_EQ(error.Number(), 70);
    EXPECT_EQ(error.Description(), "Permission denied");
    EXPECT_EQ(ReadFile(path), "precious");
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked.jpg"});
}

// Load is not called, so the DIB section has no bits. The error has to come before the old file is
// touched, and no temporary file may stay behind.
TEST_F(JpegWriter, NoPixelsRaisesTheLibraryErrorAndKeepsTheOldFile) {
    const std::string path = folder / "shot.jpg";
    WriteFile(path, "the old picture");
    const platform::RuntimeError error = SaveError(dib, path);  // never created: no pixels
    EXPECT_EQ(error.Number(), 26001);
    EXPECT_EQ(error.Source(), ErrorSource());
    EXPECT_EQ(error.Description(), "Failed to save to JPG -2");
    EXPECT_EQ(ReadFile(path), "the old picture");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
}

TEST_F(JpegWriter, AFolderThatDoesNotExistRaisesAndCreatesNothing) {
    Load(8, 8, Noise);
    const platform::RuntimeError error = SaveError(dib, folder / "missing/shot.jpg");
    EXPECT_NE(error.Number(), 0);
    EXPECT_TRUE(folder.Names().empty());
}

// The folder is empty, so this also rules out removing it to make room for the file. The name must
// still be there, with no temporary file beside it.
TEST_F(JpegWriter, AFolderOfThatNameIsNotReplaced) {
    Load(8, 8, Noise);
    ASSERT_EQ(mkdir((folder / "shot.jpg").c_str(), 0755), 0);
    EXPECT_EQ(SaveError(dib, folder / "shot.jpg").Number(), 75);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
}

// A grab too large for the memory left: whichever allocation of the save is
// refused, the user is told so in words, and the old file stays as it was.
TEST_F(JpegWriter, RunningOutOfMemoryRaisesAClearErrorAndKeepsTheOldFile) {
    Load(1280, 1024, Noise);  // large enough to be encoded in bands on the pixel workers
    const std::string path = folder / "shot.jpg";
    // Allocations made once per process must not be counted in the rounds below, so one full save
    // goes first. The old text is then written over its result, to have known contents to compare
    // with.
    ASSERT_TRUE(SaveJpeg(dib, path, 90));  // what lives for the process (the workers) is there already
    WriteFile(path, "the old picture");

    int toldInWords = 0;
    // Each round lets one more allocation through before refusing, so the refusal moves step by
    // step through the whole save. The loop ends with the first round in which nothing was
    // refused, and that save must succeed. The 10000 limit stops a loop that would never get
    // there.
    for (std::size_t allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 10000u) << "the save never finished without a refusal";
        SCOPED_TRACE(::testing::Message() << "allocation " << allowed << " refused");
        bool refused = false;
        bool saved = false;
        std::exception_ptr thrown;
        {
            // The inner scope ends the refusals before any check runs, since the test framework
            // and the file helpers allocate memory too. For the same reason the exception is only
            // stored here and examined later, and Refused() is read while the object still exists.
            const testsupport::FailingAllocation failing(allowed);
            try {
                saved = SaveJpeg(dib, path, 90);
            } catch (...) {
                thrown = std::current_exception();
            }
            refused = failing.Refused();
        }
        if (!refused) {
            EXPECT_TRUE(saved);
            EXPECT_FALSE(thrown);
            break;
        }
        try {
            // With a refusal and no exception, control falls through to the failure: a save that
            // lacked memory must not claim success.
            if (thrown) std::rethrow_exception(thrown);
            ADD_FAILURE() << "the save reported success";
        } catch (const platform::RuntimeError& error) {
            EXPECT_FALSE(error.Cause().empty()) << "no words for the user: " << error.Description();
            // Only errors raised by the JPEG library count towards toldInWords. Refusals elsewhere
            // may surface as other numbers or as bad_alloc.
            if (error.Number() == 26001) {
                EXPECT_EQ(error.Cause(), "There is not enough memory.") << error.Description();
                ++toldInWords;
            }
        } catch (const std::bad_alloc&) {
            // Raised outside the library: the save command says "There is not enough memory." for it.
        }
        EXPECT_EQ(ReadFile(path), "the old picture");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
    }
    // Without this the loop could pass even if no refusal ever hit the library, leaving its
    // message untested.
    EXPECT_GT(toldInWords, 0) << "no refusal reached the JPEG library";
    EXPECT_EQ(DecodeWithDjpeg(path).width, 1280);
}

TEST_F(JpegWriter, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporaryFile) {
    Load(256, 256, Noise);  // noise compresses badly: far more than the limit below
    const std::string path = folder / "shot.jpg";
    // Longer than the 4096-byte limit set below, so under that limit the old contents could not be
    // written back once lost. They survive only if the file is left alone until the new one is
    // complete.
    const std::string old(5000, 'o');
    WriteFile(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    // The signal setting and the file size limit apply to a whole process, so the save runs in a
    // child and the parent's own files stay unaffected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process that writes past the limit. The writer has to deal
        // with the signal itself for the write to come back as an ordinary error.
        signal(SIGXFSZ, SIG_DFL);  // as a shell with "ulimit -f" leaves it: the writer must not die of it
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveJpeg(dib, path, 90);
            // _exit ends the child at once, without running the parent's copied exit handlers or
            // flushing its buffered output a second time. The exit code is the child's only
            // report: 0 for the expected error, 1 for a reported success, 2 for another error.
            _exit(1);
        } catch (const platform::RuntimeError& error) {
            _exit(error.Number() == 61 && error.Cause() == "The file would be larger than the system allows." ? 0
                                                                                                             : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal (SIGXFSZ)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it reported success; 2: another error";
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
}

TEST_F(JpegWriter, NamesWithWildcardCharactersAreTakenAsTheyStand) {
    Load(8, 8, Noise);
    WriteFile(folder / "shotXY.jpg", "a neighbour");
    ASSERT_EQ(chmod((folder / "shotXY.jpg").c_str(), 0600), 0);
    ASSERT_TRUE(SaveJpeg(dib, folder / "shot??.jpg", 90));
    EXPECT_EQ(ReadFile(folder / "shotXY.jpg"), "a neighbour");
    EXPECT_NE(StatOf(folder / "shot??.jpg").st_mode & 07777, 0600u);  // nothing taken from the neighbour

    // Here the file with the star in its name exists already, so its own 0600 mode must be found
    // and kept, unlike the new file above.
    WriteFile(folder / "a*.jpg", "old star");
    ASSERT_EQ(chmod((folder / "a*.jpg").c_str(), 0600), 0);
    ASSERT_TRUE(SaveJpeg(dib, folder / "a*.jpg", 90));
    EXPECT_EQ(StatOf(folder / "a*.jpg").st_mode & 07777, 0600u);
    EXPECT_EQ(DecodeWithDjpeg(folder / "a*.jpg").width, 8);
    // The list is in byte order: ? sorts before X. Exactly three names means that no pattern was
    // expanded and no temporary file remains.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a*.jpg", "shot??.jpg", "shotXY.jpg"}));
}

}  // namespace
