// Window grabs through the main window on the test desktop: the active
// window's frame or client area, clipped to the desktop, read as the screen
// shows it; a pick that is given up, refused or lands on the bare desktop
// leaves the view as it was, with a message where something went wrong.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_fixture.h"

namespace shelltest {
namespace {

class WindowGrabTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        PaintPattern(*desktop);
        desktop->SetFindsWindows(true);
        // The stamp would hide whether every pixel is the screen's.
        testsupport::ChooseMenu(form->stampGrabsItem);
        ASSERT_FALSE(form->stampGrabsItem.Checked());
    }
    void TearDown() override {
        for (const display::HWND window : registered) desktop->UnregisterWindow(window);
        MainWindowTest::TearDown();
    }
    display::HWND Register(const display::RECT& outer, const display::RECT& client) {
        registered.push_back(desktop->RegisterWindow(outer, client));
        return registered.back();
    }
    // The picture is the screen's rectangle, pixel for pixel.
    void ExpectScreenAt(const PicturePixels& picture, const display::RECT& where) {
        ASSERT_EQ(picture.width, where.right - where.left);
        ASSERT_EQ(picture.height, where.bottom - where.top);
        int32_t differing = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                differing += picture.At(x, y) != PatternAt(where.left + x, where.top + y);
        EXPECT_EQ(differing, 0);
    }
    std::vector<display::HWND> registered;
};

TEST_F(WindowGrabTest, ActiveWindowIsItsFrameOrItsClientAreaClippedToTheDesktop) {
    struct Case {
        display::RECT outer, client;
        bool frames;
        display::RECT expected;
    };
    const Case cases[] = {
        {{100, 50, 300, 200}, {104, 70, 296, 196}, true, {100, 50, 300, 200}},
        {{100, 50, 300, 200}, {104, 70, 296, 196}, false, {104, 70, 296, 196}},
        // Past the right and bottom edges, and the top-left: only what is on the desktop.
        {{900, 700, 1200, 900}, {904, 720, 1196, 896}, true, {900, 700, 1024, 768}},
        {{-40, -30, 60, 50}, {-36, -10, 56, 46}, false, {0, 0, 56, 46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outer.left) + (c.frames ? " framed" : " client"));
        if (form->windowFramesItem.Checked() != c.frames) testsupport::ChooseMenu(form->windowFramesItem);
        desktop->SetForeground(Register(c.outer, c.client));
        form->GrabActiveWindow();  // the item itself is laid out disabled on a desktop that hid its windows
        ExpectScreenAt(ReadPicture(form->pictureView.Picture()), c.expected);
        EXPECT_TRUE(form->pictureView.Visible());
    }
}

TEST_F(WindowGrabTest, APickGivenUpRefusedOrOnTheBareDesktopLeavesTheViewAsItWas) {
    const display::RECT outer{200, 100, 400, 260};
    const display::HWND window = Register(outer, {204, 120, 396, 256});
    desktop->AnswerNextPick(display::WindowPick::Picked, window);
    form->GrabPickedWindow();
    const PicturePixels before = ReadPicture(form->pictureView.Picture());
    ExpectScreenAt(before, outer);

    struct Case {
        display::WindowPick outcome;
        display::HWND picked;
        const char* message;  // none when the user gave up
    };
    const Case cases[] = {
        {display::WindowPick::Cancelled, display::HWND(), nullptr},
        {display::WindowPick::Refused, display::HWND(), "holds the pointer"},
        {display::WindowPick::Picked, display::HWND(), "no window where you clicked"},
        {display::WindowPick::Picked, display::HWND(0x7777), "closed or not shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "cancelled");
        desktop->AnswerNextPick(c.outcome, c.picked);
        testsupport::MessageBoxAnswerer messages;
        form->GrabPickedWindow();
        testsupport::ProcessEvents();
        if (c.message) {
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_NE(messages.Messages().front().text.find(c.message), std::string::npos)
                << messages.Messages().front().text;
        } else {
            EXPECT_TRUE(messages.Messages().empty());
        }
        EXPECT_EQ(ReadPicture(form->pictureView.Picture()), before) << "the view changed";
    }
}

TEST_F(WindowGrabTest, WhereWindowsCannotBeFoundTheUserIsToldAndNothingIsPicked) {
    desktop->SetFindsWindows(false);
    const int32_t picks = desktop->PickCount();
    for (const bool active : {true, false}) {
        testsupport::MessageBoxAnswerer messages;
        active ? form->GrabActiveWindow() : form->GrabPickedWindow();
        testsupport::ProcessEvents();
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_NE(messages.Messages().front().text.find("does not let Tarnvel find its windows"), std::string::npos);
    }
    EXPECT_EQ(desktop->PickCount(), picks) << "no pointer taken where no window can be found";
    EXPECT_FALSE(form->pictureView.Visible());
}

}  // namespace
}  // namespace shelltest
