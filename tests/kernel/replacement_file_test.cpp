// A new file beside the target, put in its place in one rename or not at all.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "kernel/replacement_file.h"
#include "kernel/scratch_folder.h"

namespace {

using tarnvel::testing::ReadFile;
using tarnvel::testing::ScratchFolder;
using tarnvel::testing::StatOf;
using tarnvel::testing::WriteFile;

// Sets the umask for one scope.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    ~Umask() { umask(previous_); }

private:
    mode_t previous_;
};

TEST(ReplacementFile, CommitPutsTheNewFileInPlaceOfTheOld) {
    ScratchFolder folder;
    const std::string target = folder / "shot.jpg";
    WriteFile(target, "old");
    {
        kernel::ReplacementFile file(target);
        ASSERT_TRUE(file.Create());
        EXPECT_EQ(file.TemporaryPath().rfind(folder.Path() + "/", 0), 0u);  // same folder: rename cannot cross devices
        ASSERT_TRUE(file.Write("new ", 4));
        ASSERT_TRUE(file.Write("contents", 8));
        EXPECT_EQ(ReadFile(target), "old");  // untouched until committed
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(target), "new contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
}

TEST(ReplacementFile, WithoutCommitNothingIsLeft) {
    ScratchFolder folder;
    const std::string target = folder / "shot.jpg";
    WriteFile(target, "old");
    {
        kernel::ReplacementFile file(target);
        ASSERT_TRUE(file.Create());
        ASSERT_TRUE(file.Write("partial", 7));
        EXPECT_EQ(folder.Names().size(), 2u);
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
}

TEST(ReplacementFile, NamesAreFreshAndUnpredictable) {
    ScratchFolder folder;
    kernel::ReplacementFile first(folder / "shot.jpg");
    kernel::ReplacementFile second(folder / "shot.jpg");
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
}

TEST(ReplacementFile, TheModeIsThatOfANewFile) {
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}}) {
        SCOPED_TRACE(mask);
        ScratchFolder folder;
        const Umask scoped(mask);
        kernel::ReplacementFile file(folder / "new.jpg");
        ASSERT_TRUE(file.Create());
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(StatOf(folder / "new.jpg").st_mode & 07777, mode);
    }
}

TEST(ReplacementFile, AMissingFolderFailsWithoutCreatingAnything) {
    ScratchFolder folder;
    kernel::ReplacementFile file(folder / "missing/shot.jpg");
    EXPECT_FALSE(file.Create());
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(folder.Names().empty());
}

TEST(ReplacementFile, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "shot.jpg").c_str(), 0755), 0);
    WriteFile(folder / "shot.jpg/inside", "kept");
    {
        kernel::ReplacementFile file(folder / "shot.jpg");
        ASSERT_TRUE(file.Create());
        ASSERT_TRUE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());  // a file cannot replace a non-empty folder
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
    EXPECT_EQ(ReadFile(folder / "shot.jpg/inside"), "kept");
}

}  // namespace
