// The exact lookup: what it finds, the attribute word and the times.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/scratch_folder.h"

namespace {

using tarnvel::testing::ScratchFolder;
using tarnvel::testing::WriteFile;

TEST(FindFirstFileA, MissingFileFindsNothing) {
    ScratchFolder folder;
    kernel::WIN32_FIND_DATAA found;
    EXPECT_FALSE(kernel::FindFirstFileA(folder / "none.jpg", &found));
    EXPECT_FALSE(kernel::FindFirstFileA("", &found));
}

// The files are chosen so that a matching lookup would give itself away: as patterns, a*.jpg would
// find two of them and axb?.jpg would find axbx.jpg, yet both must miss.
TEST(FindFirstFileA, WildcardsAreOrdinaryCharacters) {
    ScratchFolder folder;
    WriteFile(folder / "a*b?.jpg", "star");
    WriteFile(folder / "axbx.jpg", "plain");
    WriteFile(folder / "[c].jpg", "bracket");

    struct Case {
        const char* name;
        bool found;
    };
    for (const Case& lookup : {Case{"a*b?.jpg", true}, Case{"axbx.jpg", true}, Case{"[c].jpg", true},
                               Case{"a*.jpg", false}, Case{"*.jpg", false}, Case{"axb?.jpg", false},
                               Case{"c.jpg", false}}) {
        SCOPED_TRACE(lookup.name);
        kernel::WIN32_FIND_DATAA found;
        kernel::FindHandle search = kernel::FindFirstFileA(folder / lookup.name, &found);
        ASSERT_EQ(static_cast<bool>(search), lookup.found);
        // A lookup that was meant to miss ends here, as there is no record to compare and no
        // handle to close.
        if (!search) continue;
        // The record holds the bare name, although the lookup was given the full path.
        EXPECT_EQ(found.cFileName, lookup.name);
        EXPECT_TRUE(kernel::FindClose(search));
        // FindClose empties the handle it is given, as _lclose does.
        EXPECT_FALSE(search);
    }
}

// Only the owner's write bit, 0200, decides. Mode 0466 counts as read-only although group and
// others may write, and 0200 does not although nobody may read.
TEST(FindFirstFileA, ReadOnlyMeansTheOwnerMayNotWrite) {
    ScratchFolder folder;
    struct Case {
        mode_t mode;
        bool readOnly;
    };
    for (const Case& file : {Case{0644, false}, Case{0200, false}, Case{0444, true}, Case{0466, true},
                             Case{0000, true}, Case{04755, false}}) {
        SCOPED_TRACE(file.mode);
        const std::string path = folder / "shot.jpg";
        WriteFile(path, "x");
        ASSERT_EQ(chmod(path.c_str(), file.mode), 0);
        kernel::WIN32_FIND_DATAA found;
        ASSERT_TRUE(kernel::FindFirstFileA(path, &found));
        EXPECT_EQ((found.dwFileAttributes & kernel::FILE_ATTRIBUTE_READONLY) != 0, file.readOnly);
        EXPECT_EQ(found.dwFileAttributes & kernel::FILE_ATTRIBUTE_DIRECTORY, 0u);
        // The record keeps the full mode beside the attribute word, including the set-user-ID bit
        // of 04755, so that it can be restored later.
        EXPECT_EQ(found.permissionBits, static_cast<uint32_t>(file.mode));
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        // The next round needs a new file: a user other than root could not open one left at 0444
        // for writing.
        ASSERT_EQ(unlink(path.c_str()), 0);
    }
}

TEST(FindFirstFileA, FindsAFolderAsADirectory) {
    ScratchFolder folder;
    kernel::WIN32_FIND_DATAA found;
    ASSERT_TRUE(kernel::FindFirstFileA(folder.Path(), &found));
    EXPECT_NE(found.dwFileAttributes & kernel::FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(FindFirstFileA, TimesAreTicksSince1601) {
    ScratchFolder folder;
    const std::string path = folder / "old.jpg";
    WriteFile(path, "x");
    // The Unix epoch and a time with a sub-second part in whole 100 ns ticks.
    const timespec times[2] = {{0, 0}, {1'000'000'000, 123'456'700}};
    // The first entry sets the access time and the second the write time, so a lookup that swapped
    // them would fail below.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    kernel::WIN32_FIND_DATAA found;
    ASSERT_TRUE(kernel::FindFirstFileA(path, &found));
    EXPECT_EQ(found.ftLastAccessTime.value, 116'444'736'000'000'000ull);
    // 123,456,700 ns is 1,234,567 ticks, so the whole sum is 126,444,736,001,234,567. A conversion
    // that dropped the part below a second would miss it.
    EXPECT_EQ(found.ftLastWriteTime.value, 116'444'736'000'000'000ull + 1'000'000'000ull * 10'000'000ull + 1'234'567ull);
    // utimensat cannot set a creation time, so there is no exact value to expect, only that one
    // was filled in.
    EXPECT_NE(found.ftCreationTime.value, 0u);
    EXPECT_EQ(found.nFileSize, 1u);
}

}  // namespace
