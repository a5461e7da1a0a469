// The help program opens the manual beside it with the desktop's opener,
// handing over the path as one argument, and says so when the manual is missing.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Runs the built manual program as a child process and judges it by its exit status and by what a
// fake xdg-open wrote down. SetUp takes the program from the folder named in TARNVEL_BUILD_DIR and
// puts the fake opener into scratch/bin; each test then chooses through PATH whether that opener
// can be found. RunWithPath waits for the child to end before Opened reads the record.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs program with PATH set to path; returns its exit status.
int RunWithPath(const fs::path& program, const std::string& path) {
    // The child gets PATH and nothing else, so the settings of whoever runs the tests do not reach
    // it.
    std::vector<std::string> environment{"PATH=" + path};
    std::vector<char*> environmentPointers;
    // The pointers lead into the strings of environment, so that vector must not change until the
    // child is started. The null pointer added after them ends the list.
    for (std::string& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    std::string name = program.string();
    char* arguments[] = {name.data(), nullptr};
    pid_t child = 0;
    // Minus one stands for a child that could not be started or was ended by a signal; it cannot
    // be mistaken for an exit status, which lies between 0 and 255.
    if (posix_spawn(&child, name.c_str(), nullptr, nullptr, arguments, environmentPointers.data()) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ManualLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* build = std::getenv("TARNVEL_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        launcher = fs::path(build) / "manual";
        ASSERT_TRUE(fs::exists(launcher)) << launcher;
        scratch = fs::temp_directory_path() / ("tarnvel-manual-" + std::to_string(getpid()));
        fs::create_directories(scratch / "bin");
        const fs::path opener = scratch / "bin" / "xdg-open";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is made executable and run.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (scratch / "opened").string() << "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    // Gives one entry per line, and an empty list when the file does not exist, that is, when the
    // opener never ran.
    std::vector<std::string> Opened() const {
        std::ifstream input(scratch / "opened");
        std::vector<std::string> lines;
        for (std::string line; std::getline(input, line);) lines.push_back(line);
        return lines;
    }
    fs::path launcher;
    fs::path scratch;
};

TEST_F(ManualLauncherTest, OpensTheManualBesideItWithTheDesktopOpener) {
    ASSERT_EQ(RunWithPath(launcher, (scratch / "bin").string() + ":/usr/bin:/bin"), 0);
    const std::vector<std::string> opened = Opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "1");
    EXPECT_EQ(fs::path(opened[1]), launcher.parent_path() / "docs" / "manual.html");
    EXPECT_TRUE(fs::is_regular_file(opened[1]));
}

TEST_F(ManualLauncherTest, MissingManualEndsWithAFailureAndOpensNothing) {
    const fs::path alone = scratch / "a folder with spaces";
    fs::create_directories(alone);
    // The copy has no docs folder beside it while the opener stays within reach, so the missing
    // manual is what makes it fail.
    fs::copy_file(launcher, alone / "manual");
    EXPECT_EQ(RunWithPath(alone / "manual", (scratch / "bin").string() + ":/usr/bin:/bin"), 1);
    EXPECT_FALSE(fs::exists(scratch / "opened"));
}

TEST_F(ManualLauncherTest, MissingOpenerEndsWithAFailure) {
    // The "empty" folder is never created, so PATH leads nowhere; the launcher still starts
    // because it is given by its full path.
    EXPECT_NE(RunWithPath(launcher, (scratch / "empty").string()), 0);
}

}  // namespace
