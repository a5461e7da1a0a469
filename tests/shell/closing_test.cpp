// Closing the main window: the exit picture, its label and File > Exit all
// close it, and the grab frame goes with it only while it is open.

#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.h"

namespace shelltest {
namespace {

struct CloseWay {
    const char* name;
    std::function<void(tarnvel::Form1&)> close;
};

class ClosingTest : public MainWindowTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ClosingTest, ClosesTheMainWindow) {
    GetParam().close(*form);
    testsupport::ProcessEvents();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(form->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(CloseWay{"ExitPicture", [](tarnvel::Form1& form) { testsupport::Click(form.Image1); }},
                      CloseWay{"ExitLabel", [](tarnvel::Form1& form) { testsupport::Click(form.Label15); }},
                      CloseWay{"FileExit", [](tarnvel::Form1& form) { testsupport::ChooseMenu(form.mnuExit); }},
                      CloseWay{"Unload", [](tarnvel::Form1& form) { form.Unload(); }}),
    [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

class GrabFrameOnCloseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        form->SetGrabFrameHook({[this] { ++shown; form->GrabFrameOpen = true; },
                                [this] { ++unloaded; form->GrabFrameOpen = false; }});
    }
    int shown = 0;
    int unloaded = 0;
};

TEST_F(GrabFrameOnCloseTest, OpenGrabFrameIsClosedWithTheMainWindow) {
    testsupport::Click(form->Label16);
    ASSERT_EQ(shown, 1);
    form->Unload();
    EXPECT_EQ(unloaded, 1);
}

TEST_F(GrabFrameOnCloseTest, ClosedGrabFrameIsNotTouchedAgain) {
    testsupport::ChooseMenu(form->mnuSelectArea);
    ASSERT_EQ(shown, 1);
    form->GrabFrameOpen = false;  // closed with its own button
    form->Unload();
    EXPECT_EQ(unloaded, 0);
}

}  // namespace
}  // namespace shelltest
