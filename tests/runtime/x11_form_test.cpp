// Forms on a real X server with a window manager: the frame is part of the
// outer size, menus answer Alt and their access keys, and a press captures
// the mouse even outside the window.

#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "runtime/detail/form_impl.h"
#include "runtime/detail/menu_impl.h"
#include "runtime/form.h"
#include "runtime/picture_box.h"
#include "x11_session.h"

namespace {

class RealForm : public runtime::Form {
public:
    // The handlers keep a reference to the caller's list, so that list has to outlive the form.
    // The menu items and the box are member initialisers below, so they already exist when this
    // body hooks them up.
    explicit RealForm(std::vector<std::string>& heard) : Form("RealForm") {
        SetCaption("Tarnvel runtime test");
        SetClientSize(6000, 4500);
        Move(1500, 1500);
        box.Move(600, 600, 1500, 1500);
        mnuSaveAs.OnClick = [&heard] { heard.push_back("SaveAs"); };
        mnuMinus50.OnClick = [&heard] { heard.push_back("Minus50"); };
        mnuZoom50.OnClick = [&heard] { heard.push_back("Zoom50"); };
        box.OnMouseDown = [&heard](int, int, float, float) { heard.push_back("box down"); };
        // Moves without a button or inside the window are left out, which keeps the list short
        // enough to compare exactly. The target lies 150 pixels right of a client 400 pixels wide;
        // from the box's left edge at pixel 40 that is 510 pixels, or 7650 twips, above the limit
        // of 6000.
        box.OnMouseMove = [&heard](int button, int, float x, float) {
            if (button != 0 && x > 6000) heard.push_back("box move outside");
        };
        box.OnMouseUp = [&heard](int, int, float, float) { heard.push_back("box up"); };
        OnMouseDown = [&heard](int, int, float, float) { heard.push_back("form down"); };
        OnMouseUp = [&heard](int, int, float, float) { heard.push_back("form up"); };
    }
    // Declaration order matters: a submenu item is added through the reference declared before it.
    runtime::MenuItem& mnuFile = AddMenu("mnuFile", "&File");
    runtime::MenuItem& mnuSaveAs = mnuFile.Add("mnuSaveAs", "Save &As");
    runtime::MenuItem& mnuImage = AddMenu("mnuImage", "&Image");
    runtime::MenuItem& mnuZoom = mnuImage.Add("mnuZoom", "&Zoom");
    runtime::MenuItem& mnuMinus50 = mnuZoom.Add("mnuMinus50", "-50%");
    runtime::MenuItem& mnuZoom50 = mnuZoom.Add("mnuZoom50", "50%");
    runtime::PictureBox& box = Add<runtime::PictureBox>("box");
};

class RealFormTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<RealForm>(heard);
        form->Show();
        QWidget* window = form->Impl().window;
        // The keys xdotool sends go to the window with the focus, so no test may start before this
        // one is active. A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(runtimex11::WaitUntil([&] { return window->isActiveWindow(); }));
        // The window manager has framed the window.
        runtimex11::WaitUntil([&] { return form->Width() > form->ScaleWidth(); }, 2000);
    }
    void TearDown() override {
        // The form goes first, then 50 ms of event handling lets its window disappear before the
        // next test shows another.
        form.reset();
        runtimex11::WaitUntil([] { return false; }, 50);
    }
    // Declared before the form so that it is destroyed after it; the form's handlers refer to it.
    std::vector<std::string> heard;
    std::unique_ptr<RealForm> form;
};

TEST_F(RealFormTest, OuterSizeIncludesTheWindowManagersFrame) {
    EXPECT_GT(form->Width(), form->ScaleWidth());
    EXPECT_GT(form->Height(), form->ScaleHeight());
    EXPECT_FLOAT_EQ(form->ScaleWidth(), 6000);
    // Measured rather than assumed, since the frame's width is the window manager's choice.
    const float frameWidth = form->Width() - form->ScaleWidth();
    form->SetWidth(9000);
    // The new size takes effect only after a round trip through the window manager, so the width
    // is awaited, not read at once.
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return form->Width() == 9000; }));
    // SetWidth sets the outer width and the client gets the rest: with a frame of 30 twips in
    // total it would be 8970.
    EXPECT_FLOAT_EQ(form->ScaleWidth(), 9000 - frameWidth);
}

TEST_F(RealFormTest, AltAndAccessKeysChooseMenuItems) {
    ASSERT_TRUE(runtimex11::Xdotool({"key", "--clearmodifiers", "alt+f"}));
    QMenu* file = form->mnuFile.Impl().SubmenuIfAny();
    // The access key must not be sent before the menu is open, or the form would get it instead.
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return file->isVisible(); }));
    ASSERT_TRUE(runtimex11::Xdotool({"key", "a"}));
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{"SaveAs"}));
}

TEST_F(RealFormTest, ArrowsWalkIntoSubmenus) {
    // Alt+I opens "Image" on "Zoom"; Right opens "Zoom" on "-50%"; Down goes to "50%"; Return chooses it.
    ASSERT_TRUE(runtimex11::Xdotool({"key", "--clearmodifiers", "alt+i"}));
    QMenu* image = form->mnuImage.Impl().SubmenuIfAny();
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return image->isVisible(); }));
    ASSERT_TRUE(runtimex11::Xdotool({"key", "Right"}));
    QMenu* zoom = form->mnuZoom.Impl().SubmenuIfAny();
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return zoom->isVisible(); }));
    // Both keys go to the submenu that is already open, so one call can send them in order.
    ASSERT_TRUE(runtimex11::Xdotool({"key", "Down", "Return"}));
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{"Zoom50"}));
}

TEST_F(RealFormTest, PressOnABoxCapturesTheMouseOutsideTheWindow) {
    QWidget* client = form->Impl().client;
    const QPoint boxCentre = client->mapToGlobal(QPoint(80, 80));  // the box spans 40..140 pixels
    const QPoint outside = client->mapToGlobal(QPoint(client->width() + 150, 80));
    auto text = [](int value) { return std::to_string(value); };
    ASSERT_TRUE(runtimex11::Xdotool({"mousemove", text(boxCentre.x()), text(boxCentre.y())}));
    // Gives the toolkit time to learn that the pointer is over the box before the button goes
    // down.
    runtimex11::WaitUntil([] { return false; }, 100);
    ASSERT_TRUE(runtimex11::Xdotool({"mousedown", "1"}));
    // The press has to reach the box before the pointer leaves, because the capture starts with
    // it.
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(runtimex11::Xdotool({"mousemove", text(outside.x()), text(outside.y())}));
    ASSERT_TRUE(runtimex11::Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return heard.size() >= 3; }));
    // The exact list also shows that the form itself heard neither the press nor the release.
    EXPECT_EQ(heard, (std::vector<std::string>{"box down", "box move outside", "box up"}));
}

}  // namespace

namespace {

// A sizable tool window without caption or control box has no title bar:
// the window manager frames it with a border only.
TEST(RealToolWindow, WithoutCaptionOrControlBoxHasNoTitleBar) {
    // Both forms ask for the same client size, so what differs between their outer heights comes
    // from the frames.
    struct FrameForm : runtime::Form {
        FrameForm() : Form("FrameForm") {
            SetBorderStyle(runtime::FormBorderSizableTool);
            SetControlBox(false);
            SetMinButton(false);
            SetMaxButton(false);
            SetShowInTaskbar(false);
            SetClientSize(2655, 2490);
            Move(6000, 6000);
        }
    };
    struct TitledForm : runtime::Form {
        TitledForm() : Form("TitledForm") {
            SetCaption("Titled");
            SetClientSize(2655, 2490);
            Move(1500, 6000);
        }
    };
    auto frame = std::make_unique<FrameForm>();
    auto titled = std::make_unique<TitledForm>();
    frame->Show();
    titled->Show();
    // Ends as soon as either window is framed; the wait after it gives the titled one up to two
    // more seconds.
    ASSERT_TRUE(runtimex11::WaitUntil([&] {
        return frame->Height() > frame->ScaleHeight() || titled->Height() > titled->ScaleHeight() + 150;
    }));
    runtimex11::WaitUntil([&] { return titled->Height() - titled->ScaleHeight() > 150; }, 2000);
    const float frameTop = frame->Height() - frame->ScaleHeight();
    const float titledTop = titled->Height() - titled->ScaleHeight();
    // At 15 twips a pixel, 150 twips are 10 pixels.
    EXPECT_GT(titledTop, frameTop + 150);  // a title bar is at least 10 pixels
    EXPECT_LT(frameTop, 150);
    frame.reset();
    titled.reset();
    runtimex11::WaitUntil([] { return false; }, 50);
}

}  // namespace
