// Deletion, opening, times and attributes on real files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/scratch_folder.h"
#include "numbers/runtime_error.h"

namespace {

using tarnvel::testing::ReadFile;
using tarnvel::testing::ScratchFolder;
using tarnvel::testing::StatOf;
using tarnvel::testing::WriteFile;

// Turns the outcome of Kill into a number the tests can compare: the runtime error's own number,
// or 0 when nothing was thrown. An exception of another type passes through and fails the calling
// test.
int32_t KillError(const std::string& path) {
    try {
        kernel::Kill(path);
    } catch (const platform::RuntimeError& error) {
        return error.Number();
    }
    return 0;
}

// The second file, keep.jpg, stays throughout, so that the folder listing shows that neither the
// deletion nor the refused calls touched a neighbour.
TEST(Kill, DeletesOneFileAndRaisesWhenItCannot) {
    ScratchFolder folder;
    WriteFile(folder / "shot.jpg", "x");
    WriteFile(folder / "keep.jpg", "x");
    EXPECT_EQ(KillError(folder / "shot.jpg"), 0);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.jpg"});

    EXPECT_EQ(KillError(folder / "shot.jpg"), 53);  // File not found
    // The pattern would match keep.jpg, which is still there, so error 53 shows that it was taken
    // as a literal name.
    EXPECT_EQ(KillError(folder / "*.jpg"), 53);     // no wildcards
    EXPECT_EQ(KillError(folder.Path()), 53);        // a folder is not a file
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.jpg"});
}

TEST(Kill, RefusesAReadOnlyFileWhoeverRunsIt) {
    // Root could unlink it; the attribute decides, so this holds under root too.
    ScratchFolder folder;
    const std::string path = folder / "locked.jpg";
    WriteFile(path, "precious");
    // Unlinking asks for write permission on the folder, not on the file, so mode 0444 alone would
    // not stop the system call. Kill has to look at the file's mode itself.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(KillError(path), 70);  // Permission denied
    EXPECT_EQ(ReadFile(path), "precious");
}

TEST(LOpen, OpensAnExistingFileWithoutTruncatingIt) {
    ScratchFolder folder;
    const std::string path = folder / "shot.jpg";
    EXPECT_FALSE(kernel::_lopen(path, kernel::OF_WRITE | kernel::OF_SHARE_DENY_WRITE));
    EXPECT_TRUE(folder.Names().empty());  // never creates

    WriteFile(path, "contents");
    kernel::HFILE file = kernel::_lopen(path, kernel::OF_WRITE | kernel::OF_SHARE_DENY_WRITE);
    ASSERT_TRUE(file);
    // Closing also empties the handle passed in. The second close therefore reports HFILE_ERROR
    // instead of reaching a descriptor number that may since belong to another file.
    EXPECT_EQ(kernel::_lclose(file), 0);
    EXPECT_FALSE(file);
    EXPECT_EQ(kernel::_lclose(file), kernel::HFILE_ERROR);
    EXPECT_EQ(ReadFile(path), "contents");
}

TEST(SetFileTime, SetsAccessAndWriteTimesAndLeavesTheRest) {
    ScratchFolder folder;
    const std::string path = folder / "shot.jpg";
    WriteFile(path, "x");
    kernel::HFILE file = kernel::_lopen(path, kernel::OF_WRITE);
    ASSERT_TRUE(file);

    // FILETIME counts 100 ns ticks from 1601, and this is the count at the Unix epoch:
    // 11,644,473,600 seconds times 10,000,000.
    const uint64_t epoch = 116'444'736'000'000'000ull;
    const kernel::FILETIME creation{epoch};
    // The 7 extra ticks must come back as 700 ns.
    const kernel::FILETIME access{epoch + 1'500'000'000ull * 10'000'000ull + 7};
    // 9,999,999 ticks is the last step before the next second: it must give 999,999,900 ns and
    // leave the seconds at 1,600,000,000, with no rounding up.
    const kernel::FILETIME write{epoch + 1'600'000'000ull * 10'000'000ull + 9'999'999};
    ASSERT_TRUE(kernel::SetFileTime(file, &creation, &access, &write));
    struct stat status = StatOf(path);
    EXPECT_EQ(status.st_atim.tv_sec, 1'500'000'000);
    EXPECT_EQ(status.st_atim.tv_nsec, 700);
    EXPECT_EQ(status.st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(status.st_mtim.tv_nsec, 999'999'900);

    // Ten million ticks make one second, so the write time moves to 1,600,000,001. A null pointer
    // means that time is left as it is.
    const kernel::FILETIME later{write.value + 10'000'000};
    ASSERT_TRUE(kernel::SetFileTime(file, nullptr, nullptr, &later));
    status = StatOf(path);
    EXPECT_EQ(status.st_atim.tv_sec, 1'500'000'000);  // untouched
    EXPECT_EQ(status.st_mtim.tv_sec, 1'600'000'001);

    kernel::HFILE closed;
    EXPECT_FALSE(kernel::SetFileTime(closed, nullptr, &access, &write));
}

TEST(SetFileAttributesA, TheReadOnlyBitTakesAndGivesWritePermission) {
    ScratchFolder folder;
    const std::string path = folder / "shot.jpg";
    WriteFile(path, "x");
    // Group write is set at the start so that the loss shows: read-only takes 0664 to 0444, and
    // clearing it gives back the owner's write bit alone, 0644. The attribute word has no room for
    // the other bits.
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    ASSERT_TRUE(kernel::SetFileAttributesA(path, kernel::FILE_ATTRIBUTE_READONLY | kernel::FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
    ASSERT_TRUE(kernel::SetFileAttributesA(path, kernel::FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0644u);
    EXPECT_FALSE(kernel::SetFileAttributesA(folder / "none", kernel::FILE_ATTRIBUTE_NORMAL));
}

TEST(SetFileAttributesA, ARememberedRecordRestoresThePermissionBitsExactly) {
    ScratchFolder folder;
    const std::string original = folder / "old.jpg";
    const std::string replacement = folder / "new.jpg";
    // The modes include some that the read-only bit alone could not carry: group write without any
    // read permission (0220), the set-group-ID bit (02755) and execute bits that differ by class
    // (0751).
    for (const mode_t mode : {0600, 0640, 0751, 02755, 0220}) {
        SCOPED_TRACE(mode);
        WriteFile(original, "x");
        WriteFile(replacement, "y");
        ASSERT_EQ(chmod(original.c_str(), mode), 0);
        kernel::WIN32_FIND_DATAA remembered;
        ASSERT_TRUE(kernel::FindFirstFileA(original, &remembered));
        // This overload takes the whole find record rather than an attribute word, which is how
        // the exact mode gets across to another file.
        ASSERT_TRUE(kernel::SetFileAttributesA(replacement, remembered));
        EXPECT_EQ(StatOf(replacement).st_mode & 07777, mode);
        // Both files go, so that the next round starts with new ones and not with the mode this
        // round left.
        ASSERT_EQ(unlink(original.c_str()), 0);
        ASSERT_EQ(unlink(replacement.c_str()), 0);
    }
}

}  // namespace
