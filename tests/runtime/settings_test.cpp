// Settings kept in real files under a folder of the test's own: where they
// go from XDG_CONFIG_HOME and HOME, and what a run does with a file that is
// none of ours or a place that takes no file: the file left as it was, and
// one line on standard error however often the program asks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/settings.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts them back afterwards.
class Variables {
public:
    // A null value unsets the variable, and an old value of null records that it was not set
    // before, which is different from being set to an empty string.
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be good after the change.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    }
    ~Variables() {
        // Goes backwards so that the oldest value is put back last. If HOME were set twice, the
        // list would hold the original and then the first new value; going forwards would leave
        // the first new value in place.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1); else unsetenv(it->first.c_str());
        }
        // Comes after the variables are back, so the next use of the settings works out its place
        // from the restored environment.
        runtime::ForgetSettingsFiles();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What the code under test writes to standard error while it lives.
class StandardError {
public:
    // Redirects the descriptor and not just the stream, so text written straight to descriptor 2
    // is caught too. Flushing first sends earlier text to the real standard error, and the
    // duplicate keeps that one open for Restore.
    StandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    // Restore does nothing here if Lines has already put standard error back.
    ~StandardError() {
        Restore();
        if (file_) std::fclose(file_);
    }
    // A copy would hold the same descriptor and the same FILE, and both would be closed twice.
    StandardError(const StandardError&) = delete;
    StandardError& operator=(const StandardError&) = delete;
    // Ends the capture: what is written after this call goes to the real standard error. The
    // entries keep their line breaks, and a line of more than 4095 characters would come back as
    // several entries.
    std::vector<std::string> Lines() {
        Restore();
        // The redirected descriptor shares its position with this file, which therefore stands at
        // the end of what was written.
        std::rewind(file_);
        std::vector<std::string> lines;
        char line[4096];
        while (std::fgets(line, sizeof line, file_)) lines.emplace_back(line);
        return lines;
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        // Must come before the switch back, while descriptor 2 still leads to the temporary file.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        // Marks the descriptor as given back, so a second call returns at once.
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

class KeptSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side apart. The name of a
        // parameterized test contains a slash, as in "IsLeftAsItWasWithOneLine/PipeInItsPlace", so
        // the root can lie one level deeper; create_directories makes the levels between.
        root = fs::temp_directory_path() / ("tarnvel-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "home");
        // Drops what an earlier test in this process has read, so each test starts like a new run.
        runtime::ForgetSettingsFiles();
    }
    void TearDown() override {
        // With an error code remove_all does not throw for a file system error, so a failed
        // clean-up does not fail the test.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // A file that cannot be opened gives an empty string, not an error.
    static std::string FileText(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root;
    // Destroyed with the fixture, after TearDown, so the environment is put back once the folder
    // is gone.
    Variables variables;
};

// Where the file goes: XDG_CONFIG_HOME when it is a full path, else HOME's .config.
struct PlaceCase {
    const char* name;
    const char* configHome;  // below the test's folder; "relative:" for a relative one; null: unset
    const char* kept;        // where the file is found afterwards, below the test's folder
};

class SettingsPlace : public KeptSettings, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SettingsPlace, KeepsTheValueInTheFileAndReadsItBack) {
    const PlaceCase& c = GetParam();
    // Set in every case, so that falling back from XDG_CONFIG_HOME ends in the test's folder and
    // not in the real home of whoever runs the tests.
    variables.Set("HOME", (root / "home").string());
    std::optional<std::string> configHome;
    if (c.configHome) {
        const std::string given = c.configHome;
        // The search from position 0 matches only a prefix, and substr(9) drops its nine
        // characters: "relative:config" becomes "config" and "relative:" becomes an empty value.
        // Anything else is put below the root and so is a full path.
        configHome = given.rfind("relative:", 0) == 0 ? given.substr(9) : (root / given).string();
    }
    variables.Set("XDG_CONFIG_HOME", configHome);
    StandardError error;
    EXPECT_EQ(runtime::GetSetting("Tarnvel", "Save As", "Folder", "none yet"), "none yet");
    runtime::SaveSetting("Tarnvel", "Save As", "Folder", "/tmp/Grabs; with = odd \"marks\"");
    EXPECT_EQ(runtime::GetSetting("Tarnvel", "Save As", "Folder"), "/tmp/Grabs; with = odd \"marks\"");
    EXPECT_TRUE(error.Lines().empty());
    const fs::path file = root / c.kept;
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    // The space in the section name is kept as %20 in the file.
    EXPECT_NE(FileText(file).find("[Save%20As]"), std::string::npos) << FileText(file);
    // A new run finds it there.
    runtime::ForgetSettingsFiles();
    EXPECT_EQ(runtime::GetSetting("Tarnvel", "Save As", "Folder"), "/tmp/Grabs; with = odd \"marks\"");
}

INSTANTIATE_TEST_SUITE_P(
    Environment, SettingsPlace,
    ::testing::Values(PlaceCase{"ConfigHome", "config", "config/tarnvel/tarnvel.conf"},
                      PlaceCase{"ConfigHomeMadeWhenMissing", "not/there/yet", "not/there/yet/tarnvel/tarnvel.conf"},
                      PlaceCase{"HomeWithoutConfigHome", nullptr, "home/.config/tarnvel/tarnvel.conf"},
                      PlaceCase{"RelativeConfigHomeIsNone", "relative:config", "home/.config/tarnvel/tarnvel.conf"},
                      PlaceCase{"EmptyConfigHomeIsNone", "relative:", "home/.config/tarnvel/tarnvel.conf"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is none of ours is not read, not written over, and said once.
struct StrangeFileCase {
    // Becomes the last part of the test's name. The function after it puts the strange thing at
    // the given path, and the text is a piece that the one line on standard error must contain.
    const char* name;
    void (*make)(const fs::path& file);
    const char* says;
};

// The text holds the very section and key the test asks for first, so reading the file in spite of
// its size could give an answer other than the default.
void MakeHuge(const fs::path& file) {
    // 199 MiB that take no room: the size is what counts.
    { std::ofstream(file) << "[Main%20window]\nPlacement=AAAA\n"; }
    // Grows the file to 199 * 1048576 = 208666624 bytes, the added part reading as zeros.
    fs::resize_file(file, 199u << 20);
}
void MakeFolder(const fs::path& file) { fs::create_directories(file); }
// A failed ASSERT leaves only this function, which is why the test calls it through
// ASSERT_NO_FATAL_FAILURE.
void MakePipe(const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }
void MakeJustTooLarge(const fs::path& file) {
    // The value alone is 16384 bytes; the section line adds 12, "Folder=" 7 and the last line
    // break 1. That makes 16404, just 20 bytes over the limit.
    std::ofstream(file) << "[Save%20As]\nFolder=" << std::string(16 * 1024, 'x') << "\n";
}

class StrangeSettingsFile : public KeptSettings, public ::testing::WithParamInterface<StrangeFileCase> {};

TEST_P(StrangeSettingsFile, IsLeftAsItWasWithOneLine) {
    const StrangeFileCase& c = GetParam();
    variables.Set("XDG_CONFIG_HOME", (root / "config").string());
    const fs::path file = root / "config" / "tarnvel" / "tarnvel.conf";
    fs::create_directories(file.parent_path());
    ASSERT_NO_FATAL_FAILURE(c.make(file));
    // Taken after the thing is made and before the settings are first used, so any difference
    // found later comes from the calls in between.
    const fs::file_status before = fs::status(file);
    // Only a regular file is asked for its size; for the folder and the pipe 0 merely fills the
    // place and is not compared.
    const auto sizeBefore = fs::is_regular_file(file) ? fs::file_size(file) : 0;
    const auto timeBefore = fs::last_write_time(file);

    // Starts before the first read, as the one line may come from a read as well as from a save.
    StandardError error;
    EXPECT_EQ(runtime::GetSetting("Tarnvel", "Main window", "Placement", "default"), "default");
    for (int command = 0; command < 5; ++command) runtime::SaveSetting("Tarnvel", "Save As", "Folder", "/tmp");
    // The saves are not remembered in memory either: the value "/tmp" must not come back within
    // the same run.
    EXPECT_EQ(runtime::GetSetting("Tarnvel", "Save As", "Folder", "default"), "default");
    const std::vector<std::string> lines = error.Lines();
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    EXPECT_EQ(lines[0].rfind("tarnvel: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];

    EXPECT_EQ(fs::status(file).type(), before.type());
    if (fs::is_regular_file(file)) {
        EXPECT_EQ(fs::file_size(file), sizeBefore);
    }
    // For the folder case this also shows that nothing was put inside it, since a new entry would
    // change the folder's time.
    EXPECT_EQ(fs::last_write_time(file), timeBefore);
    // Counts the entries of the tarnvel folder, so a temporary or backup file left behind would be
    // noticed.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "nothing beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Files, StrangeSettingsFile,
    ::testing::Values(StrangeFileCase{"ManyMebibytes", MakeHuge, "It is larger than 16 KiB."},
                      StrangeFileCase{"JustLargerThanOurs", MakeJustTooLarge, "It is larger than 16 KiB."},
                      StrangeFileCase{"FolderInItsPlace", MakeFolder, "It is a folder."},
                      StrangeFileCase{"PipeInItsPlace", MakePipe, "It is not a regular file."}),
    [](const auto& info) { return std::string(info.param.name); });

// Nowhere to keep them: defaults are read, nothing is written, and the first
// save says why, once, however many commands save.
struct NowhereCase {
    const char* name;
    bool configHomeIsAFile;
    const char* home;  // "" unset; "missing" a folder that is not there; else below the test's folder
    const char* says;
};

class NowhereToKeep : public KeptSettings, public ::testing::WithParamInterface<NowhereCase> {};

TEST_P(NowhereToKeep, SaysSoOnceAndWritesNothing) {
    const NowhereCase& c = GetParam();
    const fs::path notAFolder = root / "config-file";
    // A regular file standing where the configuration folder is wanted; its text is compared at
    // the end to show it was not written over.
    std::ofstream(notAFolder) << "mine\n";
    variables.Set("XDG_CONFIG_HOME", c.configHomeIsAFile ? std::optional<std::string>(notAFolder.string())
                                                         : std::nullopt);
    const std::string home = c.home;
    // An empty name unsets HOME, while "missing" gives a path below the root that nobody creates.
    variables.Set("HOME", home.empty() ? std::nullopt : std::optional<std::string>((root / home).string()));

    StandardError error;
    EXPECT_EQ(runtime::GetSetting("Tarnvel", "Main window", "Placement", "default"), "default");
    for (int command = 0; command < 5; ++command) runtime::SaveSetting("Tarnvel", "Save As", "Folder", "/tmp");
    const std::vector<std::string> lines = error.Lines();
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    // The line must begin with these words; the reason, which differs by case, is looked for
    // anywhere in it.
    EXPECT_EQ(lines[0].rfind("tarnvel: cannot keep the settings", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];

    EXPECT_EQ(FileText(notAFolder), "mine\n");
    EXPECT_FALSE(fs::exists(root / "missing")) << "a missing home is not made";
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) entries.push_back(entry.path().string());
    // The two are "home", which SetUp makes even when HOME is unset or points elsewhere, and
    // "config-file". The walk goes into subfolders, so a .config made inside the home folder would
    // be counted too.
    EXPECT_EQ(entries.size(), 2u) << "only the home folder and the file the test made";
}

// In the first case HOME is a usable folder, yet the save must still fail: a full path in
// XDG_CONFIG_HOME that cannot be used is reported and not replaced by HOME's .config.
INSTANTIATE_TEST_SUITE_P(
    Environment, NowhereToKeep,
    ::testing::Values(NowhereCase{"ConfigHomeIsAFile", true, "home", "config-file' is not a folder."},
                      NowhereCase{"NoHome", false, "", "There is no home folder (HOME is not set)."},
                      NowhereCase{"HomeNotThere", false, "missing", "does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
