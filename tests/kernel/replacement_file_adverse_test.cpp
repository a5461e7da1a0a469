// The replacement under stress: a real tmpfs of a few KiB, a
// file-size limit, a second user, links between folders, and a kill between
// two system calls. Every old file is compared byte for byte.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/adverse_conditions.h"
#include "kernel/replacement_file.h"
#include "kernel/scratch_folder.h"

namespace {

using namespace tarnvel::testing;

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// What an earlier save left: a PNG signature and 209 more bytes, 217 in all.
std::string OldPicture() {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; bytes.size() < 217; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
    return bytes;
}

std::string NewPicture(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) >> 3);
    return bytes;
}

// Nothing when the file holds exactly the bytes, else how it differs.
std::string Difference(const std::string& path, const std::string& wanted) {
    const std::string got = ReadFile(path);
    if (got == wanted) return "";
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
    return path + " holds " + std::to_string(got.size()) + " bytes, not the " + std::to_string(wanted.size()) +
           " wanted, the first difference at byte " + std::to_string(at);
}

bool IsLink(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A file mode 0666 of root's in a folder of root's that only root may write:
// nobody may change the file but make no new file beside it. Old times.
void MakeLockedPicture(const std::string& folder, const std::string& bytes) {
    mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/shot.png", bytes);
    chmod((folder + "/shot.png").c_str(), 0666);
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    utimensat(AT_FDCWD, (folder + "/shot.png").c_str(), times, 0);
}

// A folder anyone may write (the link's), with links into the locked one:
// to the file, and to the folder.
void MakeOpenFolderWithLinks(const std::string& folder) {
    mkdir(folder.c_str(), 0777);
    chmod(folder.c_str(), 0777);
    symlink("../locked/shot.png", (folder + "/shot.png").c_str());
    symlink("../locked", (folder + "/pictures").c_str());
}

// As nobody: the replacement of the target must fail at Commit with the
// error and its cause, having taken the in-place path.
std::string NobodyFailsInPlace(const std::string& target, std::size_t newSize, int error,
                               rlim_t sizeLimit = RLIM_INFINITY) {
    return InChildProcess([&]() -> std::string {
        if (!BecomeNobody()) return "could not become nobody";
        if (sizeLimit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_DFL);  // as a user's shell leaves it
            const rlimit limit{sizeLimit, sizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no file-size limit";
        }
        kernel::ReplacementFile file(target);
        if (!file.Create()) return "Create failed: " + kernel::PlainFileCause(file.Error());
        const std::string bytes = NewPicture(newSize);
        if (!file.Write(bytes.data(), bytes.size())) return "the in-place write did not wait for Commit";
        if (file.Commit()) return "Commit succeeded";
        if (file.Error() != error)
            return "Commit failed with " + kernel::PlainFileCause(file.Error()) + " instead of " +
                   kernel::PlainFileCause(error);
        return "";
    });
}

TEST(ReplacementFileUnderStress, AFullDiskStopsAnInPlaceSaveBeforeAnyOldByteChanges) {
    ScratchFolder scratch;
    if (!MayMountPrivately(scratch.Path())) GTEST_SKIP() << "needs root and a mount namespace of its own";
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const std::string small = scratch.Path();
    const std::string old = OldPicture();
    const std::string said = InChildProcess([&]() -> std::string {
        if (!MountPrivateTmpfs(small, "16k")) return "no tmpfs";
        MakeLockedPicture(small + "/locked", old);
        MakeOpenFolderWithLinks(small + "/open");
        FillUp(small);
        // directly, through a link to the file, through a link to its folder
        for (const char* target : {"locked/shot.png", "open/shot.png", "open/pictures/shot.png"}) {
            const std::string failed = NobodyFailsInPlace(small + "/" + target, 8192, ENOSPC);
            if (!failed.empty()) return std::string(target) + ": " + failed;
            const std::string changed = Difference(small + "/locked/shot.png", old);
            if (!changed.empty()) return std::string(target) + ": the old file changed: " + changed;
            if (Joined(NamesIn(small + "/locked")) != "shot.png")
                return "left in the folder: " + Joined(NamesIn(small + "/locked"));
            if (Joined(NamesIn(small + "/open")) != "pictures shot.png")
                return "left beside the link: " + Joined(NamesIn(small + "/open"));
            if (!IsLink(small + "/open/shot.png")) return "the link is no longer a link";
        }
        return "";
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(kernel::PlainFileCause(ENOSPC), "The disk is full.");
}

TEST(ReplacementFileUnderStress, AFileSizeLimitStopsAnInPlaceSaveBeforeAnyOldByteChanges) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    ScratchFolder scratch;
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const std::string old = OldPicture();
    MakeLockedPicture(scratch / "locked", old);
    MakeOpenFolderWithLinks(scratch / "open");
    for (const char* target : {"locked/shot.png", "open/shot.png"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(NobodyFailsInPlace(scratch / target, 64 * 1024, EFBIG, 4096), "");
        EXPECT_EQ(Difference(scratch / "locked/shot.png", old), "") << "byte for byte as it was";
        EXPECT_EQ(NamesIn(scratch / "locked"), std::vector<std::string>{"shot.png"});
        EXPECT_EQ(NamesIn(scratch / "open"), (std::vector<std::string>{"pictures", "shot.png"}));
    }
    EXPECT_EQ(kernel::PlainFileCause(EFBIG), "The file would be larger than the system allows.");
}

// With room enough, the in-place save writes the whole new file over the old
// one: the same file, its mode, owner and group, and the time of writing.
TEST(ReplacementFileUnderStress, AnInPlaceSaveWithRoomWritesTheWholeNewFileWithTheTimeOfWriting) {
    ScratchFolder scratch;
    if (!MayMountPrivately(scratch.Path())) GTEST_SKIP() << "needs root and a mount namespace of its own";
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const std::string small = scratch.Path();
    const std::string said = InChildProcess([&]() -> std::string {
        if (!MountPrivateTmpfs(small, "64k")) return "no tmpfs";
        MakeLockedPicture(small + "/locked", OldPicture());
        MakeOpenFolderWithLinks(small + "/open");
        const std::string real = small + "/locked/shot.png";
        const ino_t inode = StatOf(real).st_ino;
        // larger, through a link to the file; smaller, through a link to the folder
        for (const auto& [target, size] : {std::pair{"open/shot.png", 20000}, {"open/pictures/shot.png", 100}}) {
            const std::string bytes = NewPicture(static_cast<std::size_t>(size));
            const time_t before = time(nullptr);
            const std::string failed = InChildProcess([&]() -> std::string {
                if (!BecomeNobody()) return "could not become nobody";
                kernel::ReplacementFile file(small + "/" + target);
                if (!file.Create()) return "Create failed: " + kernel::PlainFileCause(file.Error());
                if (!file.Write(bytes.data(), bytes.size())) return "Write failed";
                if (!file.Commit()) return "Commit failed: " + kernel::PlainFileCause(file.Error());
                return "";
            });
            if (!failed.empty()) return std::string(target) + ": " + failed;
            const struct stat now = StatOf(real);
            const std::string differs = Difference(real, bytes);
            if (!differs.empty()) return std::string(target) + ": not the new file, whole: " + differs;
            if (now.st_ino != inode) return "not written in place";
            if ((now.st_mode & 07777) != 0666 || now.st_uid != 0 || now.st_gid != 0)
                return "mode, owner or group changed";
            if (now.st_mtim.tv_sec < before - 1) return std::string(target) + ": the old modification time stayed";
            if (Joined(NamesIn(small + "/locked")) != "shot.png")
                return "left in the folder: " + Joined(NamesIn(small + "/locked"));
            if (!IsLink(small + "/open/shot.png")) return "the link is no longer a link";
        }
        return "";
    });
    EXPECT_EQ(said, "");
}

// The folder that counts is the one the file is in once every link is
// followed: a link in a folder nobody may write, to a file in one nobody may
// write, gets a new file beside the file, not an in-place write.
TEST(ReplacementFileUnderStress, ALinkFromAFolderThatTakesNoNewFileStillGetsANewFileBesideItsTarget) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    ScratchFolder scratch;
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch / "mine").c_str(), 0755), 0);
    ASSERT_EQ(chown((scratch / "mine").c_str(), kNobody, kNoGroup), 0);
    WriteFile(scratch / "mine/shot.png", OldPicture());
    ASSERT_EQ(chown((scratch / "mine/shot.png").c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(chmod((scratch / "mine/shot.png").c_str(), 0640), 0);
    ASSERT_EQ(mkdir((scratch / "locked").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../mine/shot.png", (scratch / "locked/shot.png").c_str()), 0);
    ASSERT_EQ(symlink("../mine", (scratch / "locked/pictures").c_str()), 0);
    for (const char* target : {"locked/shot.png", "locked/pictures/shot.png"}) {
        SCOPED_TRACE(target);
        const ino_t inode = StatOf(scratch / "mine/shot.png").st_ino;
        const std::string bytes = NewPicture(3000);
        EXPECT_EQ(InChildProcess([&]() -> std::string {
                      if (!BecomeNobody()) return "could not become nobody";
                      kernel::ReplacementFile file(scratch / target);
                      if (!file.Create()) return "Create failed: " + kernel::PlainFileCause(file.Error());
                      if (!file.Write(bytes.data(), bytes.size()) || !file.Commit())
                          return "the save failed: " + kernel::PlainFileCause(file.Error());
                      return "";
                  }),
                  "");
        EXPECT_EQ(Difference(scratch / "mine/shot.png", bytes), "");
        EXPECT_NE(StatOf(scratch / "mine/shot.png").st_ino, inode) << "a new file beside the target, renamed";
        EXPECT_EQ(StatOf(scratch / "mine/shot.png").st_mode & 07777, 0640u);
        EXPECT_TRUE(IsLink(scratch / "locked/shot.png"));
        EXPECT_EQ(NamesIn(scratch / "mine"), std::vector<std::string>{"shot.png"});
        EXPECT_EQ(NamesIn(scratch / "locked"), (std::vector<std::string>{"pictures", "shot.png"}));
    }
}

// ---- what a killed save leaves ----

bool UnnamedFilesWork(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

void MakeOlder(const std::string& path, time_t seconds) {
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

bool Save(const std::string& target, const std::string& bytes) {
    kernel::ReplacementFile file(target);
    return file.Create() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

std::vector<std::string> Leftovers(const ScratchFolder& folder) {
    std::vector<std::string> found;
    for (const std::string& name : folder.Names())
        if (name.rfind(".tarnvel-", 0) == 0) found.push_back(name);
    return found;
}

// A save onto a name not taken yet gives the new file its name in one step:
// killed right after that step, the new file is there, complete, and nothing else.
TEST(ReplacementFileUnderStress, KilledRightAfterTheLinkANewFileIsCompleteAndAlone) {
    ScratchFolder folder;
    if (!UnnamedFilesWork(folder.Path())) GTEST_SKIP() << "this file system has no unnamed files";
    const std::string bytes = NewPicture(256 * 1024);
    int ended = 0;
    ASSERT_EQ(SignalRightAfterLinking([&] { return Save(folder / "shot.png", bytes); }, SIGKILL, ended), "");
    EXPECT_EQ(ended, SIGKILL);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.png"});
    EXPECT_EQ(Difference(folder / "shot.png", bytes), "");
}

// Replacing a file, the new one needs a name of its own for an instant before
// the rename. Killed in that instant, it is left; the next save there, a
// minute on, removes it.
TEST(ReplacementFileUnderStress, KilledBetweenTheLinkAndTheRenameTheLeftoverGoesWithTheNextSave) {
    ScratchFolder folder;
    if (!UnnamedFilesWork(folder.Path())) GTEST_SKIP() << "this file system has no unnamed files";
    WriteFile(folder / "shot.png", OldPicture());
    const std::string bytes = NewPicture(256 * 1024);
    int ended = 0;
    ASSERT_EQ(SignalRightAfterLinking([&] { return Save(folder / "shot.png", bytes); }, SIGKILL, ended), "");
    EXPECT_EQ(ended, SIGKILL);
    EXPECT_EQ(Difference(folder / "shot.png", OldPicture()), "") << "the old file until the rename";
    const std::vector<std::string> left = Leftovers(folder);
    ASSERT_EQ(left.size(), 1u) << Joined(folder.Names());

    // Another save at once leaves it: it may be a save of another Tarnvel, still running.
    ASSERT_TRUE(Save(folder / "other.png", "x"));
    EXPECT_EQ(Leftovers(folder), left);
    MakeOlder(folder / left[0], 61);
    ASSERT_TRUE(Save(folder / "shot.png", bytes));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"other.png", "shot.png"}));
    EXPECT_EQ(Difference(folder / "shot.png", bytes), "");
}

// A signal that may wait (SIGTERM at logout, SIGINT, SIGHUP, SIGQUIT) waits
// until the rename is done: the new file is in place, and nothing is left.
// The process has a second thread, as the program's toolkit gives it, that
// the signal may go to.
TEST(ReplacementFileUnderStress, ASignalBetweenTheLinkAndTheRenameWaitsForTheRename) {
    ScratchFolder folder;
    if (!UnnamedFilesWork(folder.Path())) GTEST_SKIP() << "this file system has no unnamed files";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        WriteFile(folder / "shot.png", OldPicture());
        const std::string bytes = NewPicture(64 * 1024);
        int ended = 0;
        const auto saveBesideAThread = [&] {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave one
            std::thread([] {
                for (;;) pause();
            }).detach();
            return Save(folder / "shot.png", bytes);
        };
        ASSERT_EQ(SignalRightAfterLinking(saveBesideAThread, signal, ended), "");
        EXPECT_EQ(ended, signal);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.png"});
        EXPECT_EQ(Difference(folder / "shot.png", bytes), "");
    }
}

// Only our own leftovers, by their whole name, regular files of this user
// older than a minute, in the folder the new file is made in.
TEST(ReplacementFileUnderStress, ASaveRemovesOnlyOurOwnLeftoversOlderThanAMinute) {
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "pictures").c_str(), 0755), 0);
    ASSERT_EQ(symlink("pictures/shot.png", (folder / "shot.png").c_str()), 0);
    const std::string gone = "pictures/.tarnvel-0123456789abcdef.tmp";
    const std::vector<std::string> kept{
        ".tarnvel-0123456789abcdee.tmp",           // beside the link, not the file
        "pictures/.tarnvel-fedcba9876543210.tmp",  // younger than a minute
        "pictures/.tarnvel-0123456789abcdeg.tmp",  // not a hexadecimal digit
        "pictures/.tarnvel-0123456789abcde.tmp",   // one digit short
        "pictures/.tarnvel-0123456789ABCDEF.tmp",  // capitals: not ours
        "pictures/.tarnvel-0123456789abcdef.tmp.png",
        "pictures/tarnvel-0123456789abcdef.tmp",
        "pictures/old.png",
    };
    WriteFile(folder / gone, NewPicture(1000));
    MakeOlder(folder / gone, 61);
    for (const std::string& name : kept) {
        WriteFile(folder / name, "someone's");
        if (name.find("fedcba") == std::string::npos) MakeOlder(folder / name, 3600);
    }
    // of our name but not a regular file
    const std::string linkName = "pictures/.tarnvel-1111111111111111.tmp";
    const std::string folderName = "pictures/.tarnvel-2222222222222222.tmp";
    ASSERT_EQ(symlink("old.png", (folder / linkName).c_str()), 0);
    ASSERT_EQ(mkdir((folder / folderName).c_str(), 0755), 0);
    MakeOlder(folder / linkName, 3600);
    MakeOlder(folder / folderName, 3600);
    const bool root = geteuid() == 0;
    const std::string othersName = "pictures/.tarnvel-3333333333333333.tmp";
    if (root) {
        WriteFile(folder / othersName, "nobody's");
        ASSERT_EQ(chown((folder / othersName).c_str(), kNobody, kNoGroup), 0);
        MakeOlder(folder / othersName, 3600);
    }

    ASSERT_TRUE(Save(folder / "shot.png", "new"));
    EXPECT_EQ(ReadFile(folder / "pictures/shot.png"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder / gone)) << "our own leftover, two minutes old";
    for (const std::string& name : kept) EXPECT_EQ(ReadFile(folder / name), "someone's") << name;
    EXPECT_TRUE(IsLink(folder / linkName));
    EXPECT_TRUE(std::filesystem::is_directory(folder / folderName));
    if (root) {
        EXPECT_EQ(ReadFile(folder / othersName), "nobody's") << "another user's";
    }
}

}  // namespace
