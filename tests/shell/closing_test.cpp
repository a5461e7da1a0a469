// Closing the main window: the exit picture, its label and File > Exit all
// close it, and the grab frame goes with it only while it is open.

#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.h"

namespace shelltest {
namespace {

// Each way to close is a name and an action on the window, and one parameterised test runs them
// all against the same end state: unloaded and hidden. The second fixture puts two counters in
// place of the grab frame, with GrabFrameOpen as the flag that its hooks and the window share.
struct CloseWay {
    const char* name;
    std::function<void(tarnvel::MainWindow&)> close;
};

class ClosingTest : public MainWindowTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ClosingTest, ClosesTheMainWindow) {
    GetParam().close(*form);
    // Lets anything the close left queued finish before the state is read.
    testsupport::ProcessEvents();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(form->Visible());
}

// The names become part of the test names, where gtest takes only letters, digits and underscores,
// so they have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(CloseWay{"ExitPicture", [](tarnvel::MainWindow& form) { testsupport::Click(form.exitIcon); }},
                      CloseWay{"ExitLabel", [](tarnvel::MainWindow& form) { testsupport::Click(form.exitLabel); }},
                      CloseWay{"FileExit", [](tarnvel::MainWindow& form) { testsupport::ChooseMenu(form.exitItem); }},
                      CloseWay{"Unload", [](tarnvel::MainWindow& form) { form.Unload(); }}),
    [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

class GrabFrameOnCloseTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The hook is set on form, so the base set-up has to come first.
        MainWindowTest::SetUp();
        form->SetGrabFrameHook({[this] { ++shown; form->GrabFrameOpen = true; },
                                [this] { ++unloaded; form->GrabFrameOpen = false; }});
    }
    int shown = 0;
    int unloaded = 0;
};

TEST_F(GrabFrameOnCloseTest, OpenGrabFrameIsClosedWithTheMainWindow) {
    testsupport::Click(form->areaGrabButton);
    ASSERT_EQ(shown, 1);
    form->Unload();
    EXPECT_EQ(unloaded, 1);
}

TEST_F(GrabFrameOnCloseTest, ClosedGrabFrameIsNotTouchedAgain) {
    testsupport::ChooseMenu(form->selectAreaItem);
    ASSERT_EQ(shown, 1);
    // Clears the flag without the unload hook, so a call from Unload would show as 1.
    form->GrabFrameOpen = false;  // closed with its own button
    form->Unload();
    EXPECT_EQ(unloaded, 0);
}

}  // namespace
}  // namespace shelltest
