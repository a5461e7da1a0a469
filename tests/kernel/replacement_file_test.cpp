// A new file beside the target, put in its place in one rename or not at all.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/replacement_file.h"
#include "kernel/scratch_folder.h"
#include "support/failing_allocation.h"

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
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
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

TEST(ReplacementFile, AFolderIsRefusedAndLeftWithNothingBeside) {
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "shot.jpg").c_str(), 0755), 0);
    WriteFile(folder / "shot.jpg/inside", "kept");
    {
        kernel::ReplacementFile file(folder / "shot.jpg");
        EXPECT_FALSE(file.Create());
        EXPECT_EQ(file.Error(), EISDIR);
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
    EXPECT_EQ(ReadFile(folder / "shot.jpg/inside"), "kept");
}

// ---- what is at the target ----

bool UnnamedFilesWork(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

// Runs a step in a child process; its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& step) {
    const pid_t child = fork();
    if (child == 0) _exit(step());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Steps that leave the target a link: the link stays, the file it leads to
// is replaced, and the new file is made beside that file.
TEST(ReplacementFile, SavingOntoALinkWritesThroughToItsTarget) {
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "elsewhere").c_str(), 0755), 0);
    WriteFile(folder / "elsewhere/real.jpg", "old");
    ASSERT_EQ(chmod((folder / "elsewhere/real.jpg").c_str(), 0640), 0);
    struct Case {
        const char* link;
        const char* leadsTo;
    } cases[] = {
        {"absolute.jpg", nullptr},            // to the full path
        {"relative.jpg", "elsewhere/real.jpg"},
        {"chain.jpg", "relative.jpg"},         // a link to a link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string leadsTo = c.leadsTo ? c.leadsTo : folder / "elsewhere/real.jpg";
        ASSERT_EQ(symlink(leadsTo.c_str(), (folder / c.link).c_str()), 0);
        const std::string contents = std::string("new through ") + c.link;
        kernel::ReplacementFile file(folder / c.link);
        ASSERT_TRUE(file.Create());
        EXPECT_EQ(file.ResolvedPath(), folder / "elsewhere/real.jpg")
            << "rename needs the new file in the target's folder";
        ASSERT_TRUE(file.Write(contents.data(), contents.size()));
        ASSERT_TRUE(file.Commit());
        struct stat status {};
        ASSERT_EQ(lstat((folder / c.link).c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
        EXPECT_EQ(ReadFile(folder / "elsewhere/real.jpg"), contents);
        EXPECT_EQ(StatOf(folder / "elsewhere/real.jpg").st_mode & 07777, 0640u) << "the target's mode is kept";
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"absolute.jpg", "chain.jpg", "elsewhere", "relative.jpg"}));
}

TEST(ReplacementFile, ALinkToNothingYetMakesTheFileItNames) {
    ScratchFolder folder;
    ASSERT_EQ(symlink("made.jpg", (folder / "dangling.jpg").c_str()), 0);
    kernel::ReplacementFile file(folder / "dangling.jpg");
    ASSERT_TRUE(file.Create());
    ASSERT_TRUE(file.Write("x", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(folder / "made.jpg"), "x");
    struct stat status {};
    ASSERT_EQ(lstat((folder / "dangling.jpg").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(ReplacementFile, ALinkThatLeadsInACircleIsRefused) {
    ScratchFolder folder;
    ASSERT_EQ(symlink("b.jpg", (folder / "a.jpg").c_str()), 0);
    ASSERT_EQ(symlink("a.jpg", (folder / "b.jpg").c_str()), 0);
    kernel::ReplacementFile file(folder / "a.jpg");
    EXPECT_FALSE(file.Create());
    EXPECT_EQ(file.Error(), ELOOP);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// Only a regular file is ever replaced: a FIFO or a device node (directly or
// through a link) is refused, left as it is, and nothing is made beside it.
TEST(ReplacementFile, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
    ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe.jpg").c_str(), 0644), 0);
    ASSERT_EQ(symlink("pipe.jpg", (folder / "to-pipe.jpg").c_str()), 0);
    std::vector<std::string> targets{"pipe.jpg", "to-pipe.jpg"};
    const bool devices = geteuid() == 0;
    if (devices) {
        // A node of the null device, in our own folder.
        ASSERT_EQ(mknod((folder / "null.bmp").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        targets.push_back("null.bmp");
    }
    const std::vector<std::string> before = folder.Names();
    for (const std::string& name : targets) {
        SCOPED_TRACE(name);
        kernel::ReplacementFile file(folder / name);
        EXPECT_FALSE(file.Create());
        EXPECT_EQ(file.Error(), kernel::ReplacementFile::ENOTREGULAR);
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(folder.Names(), before);
    EXPECT_TRUE(S_ISFIFO(StatOf(folder / "pipe.jpg").st_mode));
    if (devices) {
        EXPECT_TRUE(S_ISCHR(StatOf(folder / "null.bmp").st_mode));
    }
    EXPECT_EQ(kernel::PlainFileCause(kernel::ReplacementFile::ENOTREGULAR), "That is not a regular file.");
}

// Mode, owner and group of the replaced file stay; its times are those of
// the writing, so that rsync's quick check and every "changed since" backup
// see the new picture.
TEST(ReplacementFile, TheOldFilesModeOwnerAndGroupStayAndTheTimesAreOfTheWriting) {
    ScratchFolder folder;
    const std::string target = folder / "shot.jpg";
    WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(target.c_str(), kNobody, kNoGroup), 0);
    }
    const timespec times[2] = {{1000000000, 250}, {1200000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    const struct stat old = StatOf(target);
    const time_t before = time(nullptr);

    kernel::ReplacementFile file(target);
    ASSERT_TRUE(file.Create());
    EXPECT_TRUE(file.Replacing());
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());

    const struct stat now = StatOf(target);
    EXPECT_NE(now.st_ino, old.st_ino) << "a new file took the old one's place";
    EXPECT_EQ(now.st_mode & 07777, 0604u);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_GE(now.st_mtim.tv_sec, before - 1) << "the modification time is that of the writing";
    EXPECT_GE(now.st_atim.tv_sec, before - 1);
    EXPECT_EQ(ReadFile(target), "new");
    if (!root) GTEST_SKIP() << "owner and group kept only as far as an ordinary user can check";
}

// A program killed while it writes leaves no half-written file behind: the
// new file has no name until it is complete.
TEST(ReplacementFile, AKilledWriterLeavesNothingBehind) {
    ScratchFolder folder;
    if (!UnnamedFilesWork(folder.Path())) GTEST_SKIP() << "this file system has no unnamed files";
    const std::string target = folder / "shot.jpg";
    WriteFile(target, "old");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        kernel::ReplacementFile file(target);
        const std::string block(1 << 20, 'x');
        if (!file.Create() || !file.Write(block.data(), block.size())) _exit(1);
        [[maybe_unused]] const ssize_t told = write(ready[1], "w", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not write";
    close(ready[0]);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"}) << "nothing has a name while being written";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
    EXPECT_EQ(ReadFile(target), "old");
}

// Under a file-size limit the write fails (it does not end the program), and
// the old file stays with nothing left beside it.
TEST(ReplacementFile, AFileSizeLimitIsAFailedWriteNotTheProgramsEnd) {
    ScratchFolder folder;
    const std::string target = folder / "shot.jpg";
    WriteFile(target, "old");
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_DFL);  // as a user's shell leaves it
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        kernel::ReplacementFile file(target);
        if (!file.Create()) return 11;
        const std::string block(64 * 1024, 'x');
        if (file.Write(block.data(), block.size())) return 12;
        return file.Error() == EFBIG ? 0 : 13;
    });
    EXPECT_EQ(status, 0) << "-1: the child was ended by a signal";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(kernel::PlainFileCause(EFBIG), "The file would be larger than the system allows.");
}

// A user who may write the file but not its folder still saves: the new
// contents, gathered whole, are written over the old file in place.
TEST(ReplacementFile, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "locked").c_str(), 0755), 0);
    const std::string target = folder / "locked/shot.jpg";
    WriteFile(target, "the old, longer contents");
    ASSERT_EQ(chmod(target.c_str(), 0646), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((folder / "locked").c_str(), 0, 0), 0);  // root's folder, writable by root alone
        ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    } else {
        ASSERT_EQ(chmod((folder / "locked").c_str(), 0555), 0);
    }
    const ino_t inode = StatOf(target).st_ino;
    const int status = InChild([&] {
        if (root && (setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) return 10;
        if (access((folder / "locked").c_str(), W_OK) == 0) return 11;  // the folder must refuse us
        kernel::ReplacementFile file(target);
        if (!file.Create()) return 20 + (file.Error() & 0x3F);
        if (!file.Write("new", 3)) return 12;
        if (ReadFile(target) != "the old, longer contents") return 13;  // untouched until complete
        return file.Commit() ? 0 : 14;
    });
    chmod((folder / "locked").c_str(), 0755);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(StatOf(target).st_ino, inode);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked"});
}

// A folder that takes no new file and a file we may not write: a plain failure.
TEST(ReplacementFile, NeitherFolderNorFileWritableFailsWithPermission) {
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "locked").c_str(), 0755), 0);
    const std::string target = folder / "locked/shot.jpg";
    WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const bool root = geteuid() == 0;
    if (!root) {
        ASSERT_EQ(chmod((folder / "locked").c_str(), 0555), 0);
    }
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const int status = InChild([&] {
        if (root && (setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) return 10;
        kernel::ReplacementFile file(target);
        if (file.Create()) return 11;
        return file.Error() == EACCES ? 0 : 12;
    });
    chmod((folder / "locked").c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(target), "old");
}

// Out of memory anywhere from Create to Commit: a replacement that fails
// (an exception, or false) leaves the old file and nothing beside it; one
// that succeeds has put the new file in place. A failure reported after the
// rename would tell the user the file was not saved when it was.
TEST(ReplacementFile, RunningOutOfMemoryNeverReportsAFailureOnceTheFileIsReplaced) {
    ScratchFolder folder;
    const std::string target = folder / "shot.jpg";
    WriteFile(target, "old");
    for (std::size_t allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 1000u) << "the replacement never finished without a refusal";
        SCOPED_TRACE(::testing::Message() << "allocation " << allowed << " refused");
        bool refused = false, committed = false, threw = false;
        {
            const testsupport::FailingAllocation failing(allowed);
            try {
                kernel::ReplacementFile file(target);
                committed = file.Create() && file.Write("new contents", 12) && file.Commit();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            refused = failing.Refused();
        }
        const std::string now = ReadFile(target);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.jpg"});
        if (!refused) {
            EXPECT_TRUE(committed);
            EXPECT_EQ(now, "new contents");
            break;
        }
        EXPECT_EQ(now, committed ? "new contents" : "old") << (threw ? "it threw" : "it returned false");
        if (now != "old") WriteFile(target, "old");
    }
}

TEST(ReplacementFile, CausesAreOneSentenceInPlainWords) {
    const std::pair<int, const char*> causes[] = {
        {ENOENT, "The folder does not exist."},
        {EACCES, "You are not allowed to write there."},
        {ENOSPC, "The disk is full."},
        {ENAMETOOLONG, "The name is too long."},
        {EROFS, "The disk is read-only."},
    };
    for (const auto& [error, words] : causes) EXPECT_EQ(kernel::PlainFileCause(error), words) << error;
    EXPECT_EQ(kernel::PlainFileCause(EXDEV), "Invalid cross-device link.") << "others in the system's words";
}

}  // namespace
