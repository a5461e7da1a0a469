// Help and the web link start outside programs with an argument list; when
// one cannot be started the user is told what failed and the window stays.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell_fixture.h"
#include "support/path_override.h"
#include "support/wait_for.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// Points the main window at a scratch folder, through form->AppFolder for Help or through PATH for
// the web link, clicks, and then looks at what came of it. A failed start is judged by the text
// the MessageBoxAnswerer caught, a successful one by a file that a small shell script in the
// folder wrote about its own arguments. The folder comes first in each test, so it is destroyed
// last, after the other locals are done with it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& leaf) {
        path_ = fs::temp_directory_path() / ("tarnvel-shell-" + std::to_string(getpid())) / leaf;
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Removes the folder of the whole process, not just this leaf, so two ScratchFolders alive
        // at once would lose their files to whichever ends first. The error_code overload keeps a
        // failed removal from throwing out of the destructor.
        fs::remove_all(path_.parent_path(), ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

using testsupport::PathOverride;

// The started program writes the file in its own time.
bool WaitForFile(const fs::path& file) {
    return testsupport::WaitFor([&] { return fs::exists(file); });
}

using HelperProgramTest = MainWindowTest;

TEST_F(HelperProgramTest, MissingHelpProgramShowsAMessageAndTheWindowStays) {
    ScratchFolder folder("no manual here");
    form->AppFolder = folder.Path().string();

    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(form->helpIcon);

    // Read straight after the click without waiting, so the failure has to be reported while the
    // click is still being handled.
    ASSERT_EQ(answerer.Messages().size(), 1u);
    const std::string& text = answerer.Messages()[0].text;
    EXPECT_NE(text.find("Cannot start the help program"), std::string::npos) << text;
    EXPECT_NE(text.find(form->AppFolder + "/manual"), std::string::npos) << text;
    EXPECT_EQ(answerer.Messages()[0].caption, "Tarnvel");
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->Visible());
}

TEST_F(HelperProgramTest, HelpStartsTheManualProgramOfTheProgramFolderAsItIs) {
    // Shell characters in the folder name stay part of the path.
    ScratchFolder folder("odd $(touch injected); name");
    const fs::path manual = folder.Path() / "manual";
    {
        // The inner block closes the stream before the click: the text is flushed, and Linux
        // refuses to run a file that is still open for writing.
        std::ofstream script(manual);
        // The count goes to started.part first and is then renamed, so once "started" exists it is
        // complete and the test cannot read a half-written line.
        script << "#!/bin/sh\nd=$(dirname \"$0\")\necho \"$#\" > \"$d/started.part\" && mv \"$d/started.part\" \"$d/started\"\n";
    }
    fs::permissions(manual, fs::perms::owner_all);
    form->AppFolder = folder.Path().string();

    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(form->helpIcon);

    ASSERT_TRUE(WaitForFile(folder.Path() / "started"));
    std::ifstream started(folder.Path() / "started");
    std::string argumentCount;
    std::getline(started, argumentCount);
    EXPECT_EQ(argumentCount, "0");
    EXPECT_TRUE(answerer.Messages().empty());
    // Had the path gone through a shell, $(touch injected) would have run and left this file in
    // the working directory.
    EXPECT_FALSE(fs::exists("injected"));
}

TEST_F(HelperProgramTest, WebLinkWithoutAnUrlOpenerShowsAMessageAndTheWindowStays) {
    ScratchFolder folder("empty-path");
    PathOverride path(folder.Path().string());

    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(form->aboutIcon);
    testsupport::Click(form->webAddressLink);

    ASSERT_EQ(answerer.Messages().size(), 1u);
    const std::string& text = answerer.Messages()[0].text;
    EXPECT_NE(text.find("xdg-open"), std::string::npos) << text;
    EXPECT_NE(text.find(form->webAddressLink.Caption()), std::string::npos) << text;
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->aboutPanel.Visible());
}

TEST_F(HelperProgramTest, WebLinkStartsTheUrlOpenerWithTheAddressAsItsOnlyArgument) {
    ScratchFolder folder("fake-opener");
    const fs::path opener = folder.Path() / "xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$#\" \"$1\" > \"$d/opened.part\" && mv \"$d/opened.part\" \"$d/opened\"\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    // The scratch folder stands first so that its xdg-open is found before an installed one; the
    // system folders follow because the script itself needs dirname and mv.
    PathOverride path(folder.Path().string() + ":/usr/bin:/bin");

    testsupport::Click(form->aboutIcon);
    testsupport::Click(form->webAddressLink);

    ASSERT_TRUE(WaitForFile(folder.Path() / "opened"));
    std::ifstream opened(folder.Path() / "opened");
    std::string count, address;
    std::getline(opened, count);
    std::getline(opened, address);
    EXPECT_EQ(count, "1");
    // The caption carries no scheme, so finding "://" right before it shows that the opener was
    // given a full address.
    EXPECT_NE(address.find("://" + form->webAddressLink.Caption()), std::string::npos) << address;
}

}  // namespace
}  // namespace shelltest
