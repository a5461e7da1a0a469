// Mouse events reach the control under the pointer, the form only over its
// background, and a press captures the mouse until its release.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/form.h"
#include "runtime/frame.h"
#include "runtime/label.h"
#include "runtime/picture_box.h"
#include "runtime/shape.h"
#include "support/gui_test.h"

namespace {

// Drives a shown form with simulated presses, moves and releases, then compares what its handlers
// heard, in order. RoutingForm hangs recording lambdas on itself and on four of its controls; they
// append to the fixture's vector, which the tests read as strings such as "box down" or field by
// field. The vector therefore has to outlive the form. Positions are in twips, 15 to a pixel.
struct Heard {
    std::string who;
    std::string what;
    int button;
    float x, y;
};

class RoutingForm : public runtime::Form {
public:
    // The member initialisers below run before this body, so the controls already exist when they
    // are placed and wired. The two shapes get no listeners.
    explicit RoutingForm(std::vector<Heard>& heard) : Form("RoutingForm") {
        SetClientSize(9000, 6000);
        box.Move(600, 600, 3000, 1500);  // border 1 px: client from (615, 615)
        hatch.Move(4500, 600, 1500, 1500);
        over.Move(4500, 600, 1500, 1500);  // lies over the shape
        lonely.Move(4500, 3000, 1500, 1500);
        panel.Move(600, 3000, 3000, 1500);
        inner.Move(300, 300, 900, 300);
        // The form passes no click handler, so its sequences in the tests end with "up".
        Listen(heard, "form", OnMouseDown, OnMouseMove, OnMouseUp, nullptr);
        Listen(heard, "box", box.OnMouseDown, box.OnMouseMove, box.OnMouseUp, &box.OnClick);
        Listen(heard, "over", over.OnMouseDown, over.OnMouseMove, over.OnMouseUp, &over.OnClick);
        Listen(heard, "panel", panel.OnMouseDown, panel.OnMouseMove, panel.OnMouseUp, &panel.OnClick);
        Listen(heard, "inner", inner.OnMouseDown, inner.OnMouseMove, inner.OnMouseUp, &inner.OnClick);
    }
    runtime::PictureBox& box = Add<runtime::PictureBox>("box");
    runtime::Shape& hatch = Add<runtime::Shape>("hatch");
    runtime::Label& over = Add<runtime::Label>("over");
    runtime::Shape& lonely = Add<runtime::Shape>("lonely");
    runtime::Frame& panel = Add<runtime::Frame>("panel");
    // Added through panel, so panel must stay declared before it.
    runtime::Label& inner = panel.Add<runtime::Label>("inner");

private:
    static void Listen(std::vector<Heard>& heard, std::string who, runtime::MouseHandler& down,
                       runtime::MouseHandler& move, runtime::MouseHandler& up, std::function<void()>* click) {
        // Each lambda copies who, because the parameter is gone once Listen returns, but holds
        // heard by reference.
        down = [&heard, who](int b, int, float x, float y) { heard.push_back({who, "down", b, x, y}); };
        move = [&heard, who](int b, int, float x, float y) { heard.push_back({who, "move", b, x, y}); };
        up = [&heard, who](int b, int, float x, float y) { heard.push_back({who, "up", b, x, y}); };
        // A click brings no button or position, so zeros fill those fields.
        if (click) *click = [&heard, who] { heard.push_back({who, "click", 0, 0, 0}); };
    }
};

class MouseRoutingTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<RoutingForm>(heard);
        form->Show();
        testsupport::ProcessEvents();
        // Showing the form may itself cause mouse events; they must not count in a test.
        heard.clear();
    }
    void TearDown() override {
        form.reset();
        testsupport::ProcessEvents();
    }
    // What was heard from the first press on: a press moves the pointer there first.
    std::vector<std::string> Who() {
        const auto press = std::find_if(heard.begin(), heard.end(), [](const Heard& h) { return h.what == "down"; });
        // Cuts heard itself, not a copy, so after this call heard[0] is the press. With no press
        // the range is empty and nothing is cut.
        heard.erase(heard.begin(), press == heard.end() ? heard.begin() : press);
        std::vector<std::string> names;
        for (const Heard& h : heard) names.push_back(h.who + " " + h.what);
        return names;
    }
    // Unlike Who, keeps moves that come before a press and leaves the log as it is.
    std::vector<std::string> Everything() const {
        std::vector<std::string> names;
        for (const Heard& h : heard) names.push_back(h.who + " " + h.what);
        return names;
    }
    // Declared before form so that it is destroyed after it; the handlers refer to it.
    std::vector<Heard> heard;
    std::unique_ptr<RoutingForm> form;
};

TEST_F(MouseRoutingTest, PressOnABoxCapturesUntilRelease) {
    testsupport::PressOnForm(*form, 615 + 150, 615 + 300);
    testsupport::MoveOnForm(*form, 7950, 4950);  // far outside the box, over the background
    testsupport::ReleaseOnForm(*form, 7950, 4950);
    EXPECT_EQ(Who(), (std::vector<std::string>{"box down", "box move", "box up"}));
    // Coordinates in the box's own client area, twips, also outside it.
    EXPECT_FLOAT_EQ(heard[0].x, 150);
    EXPECT_FLOAT_EQ(heard[0].y, 300);
    EXPECT_EQ(heard[0].button, runtime::LeftButton);
    // 7335 twips, well past the box's width of 3000: captured coordinates are not clamped to the
    // control.
    EXPECT_FLOAT_EQ(heard[1].x, 7950 - 615);
    EXPECT_FLOAT_EQ(heard[1].y, 4950 - 615);
    EXPECT_EQ(heard[1].button, runtime::LeftButton);  // held during the move
    EXPECT_FLOAT_EQ(heard[2].x, 7950 - 615);
}

TEST_F(MouseRoutingTest, PressOnTheBackgroundCapturesForTheForm) {
    // Right of panel, lonely and over, which end at x = 3600, 6000 and 6000, so only the
    // background is hit.
    testsupport::PressOnForm(*form, 7500, 5400, runtime::RightButton);
    testsupport::MoveOnForm(*form, 615 + 30, 615 + 30);  // over the box now
    testsupport::ReleaseOnForm(*form, 615 + 30, 615 + 30, runtime::RightButton);
    EXPECT_EQ(Who(), (std::vector<std::string>{"form down", "form move", "form up"}));
    EXPECT_EQ(heard[0].button, runtime::RightButton);
    EXPECT_FLOAT_EQ(heard[0].x, 7500);
    EXPECT_FLOAT_EQ(heard[0].y, 5400);
    // 615 + 30, still in the form's coordinates although the pointer is over the box.
    EXPECT_FLOAT_EQ(heard[2].x, 645);
}

TEST_F(MouseRoutingTest, ClickGoesToTheControlOnTopAndEndsWithClick) {
    // hatch fills the same rectangle but has no listener; the click must arrive at the label.
    testsupport::Click(form->over);
    EXPECT_EQ(Who(), (std::vector<std::string>{"over down", "over up", "over click"}));
}

TEST_F(MouseRoutingTest, ShapesLetTheMouseThroughToWhatIsBelow) {
    testsupport::ClickOnForm(*form, 5250, 3750);  // on the shape that lies alone
    EXPECT_EQ(Who(), (std::vector<std::string>{"form down", "form up"}));
}

TEST_F(MouseRoutingTest, FrameTakesItsBackgroundAndItsChildrenTheirOwn) {
    // Form point (3300, 4200). Inside the frame that is (2700, 1200), clear of inner, which ends
    // at (1200, 600).
    testsupport::ClickOnForm(*form, 600 + 2700, 3000 + 1200);  // the frame's background
    testsupport::Click(form->inner);
    // "inner move" shows because the pointer travels from the frame's background to the label
    // before the second press. The move before the first press was cut by Who.
    EXPECT_EQ(Who(), (std::vector<std::string>{"panel down", "panel up", "panel click", "inner move", "inner down",
                                               "inner up", "inner click"}));
    EXPECT_FLOAT_EQ(heard[0].x, 2700);  // in the frame's own coordinates
    EXPECT_FLOAT_EQ(heard[0].y, 1200);
}

TEST_F(MouseRoutingTest, MovesWithoutAButtonGoToWhatIsUnderThePointer) {
    testsupport::MoveOnForm(*form, 615 + 45, 615 + 60);
    // Not a whole number of pixels, so only the receiver of this move is checked, not its
    // coordinates.
    testsupport::MoveOnForm(*form, 7000, 5000);
    ASSERT_EQ(Everything(), (std::vector<std::string>{"box move", "form move"}));
    EXPECT_EQ(heard[0].button, 0);
    EXPECT_FLOAT_EQ(heard[0].x, 45);
    EXPECT_FLOAT_EQ(heard[0].y, 60);
}

TEST_F(MouseRoutingTest, BoxReportsInItsScaleMode) {
    form->box.SetScaleMode(runtime::ScalePixels);
    testsupport::PressOnForm(*form, 615 + 150, 615 + 300);
    testsupport::ReleaseOnForm(*form, 615 + 150, 615 + 300);
    ASSERT_GE(heard.size(), 1u);
    // 150 twips are 10 pixels and 300 are 20. Who is not called, so heard[0] may be the move that
    // leads to the press; both happen at the same point.
    EXPECT_FLOAT_EQ(heard[0].x, 10);
    EXPECT_FLOAT_EQ(heard[0].y, 20);
}

TEST_F(MouseRoutingTest, ReleaseOutsideIsNoClick) {
    testsupport::Press(form->over);
    // The pointer travels there with the button held, hence "over move" before "over up".
    testsupport::ReleaseOnForm(*form, 8000, 5500);
    EXPECT_EQ(Who(), (std::vector<std::string>{"over down", "over move", "over up"}));
}

TEST_F(MouseRoutingTest, HiddenControlsTakeNothing) {
    form->box.SetVisible(false);
    // The point that reaches the box in the first test now falls through to the form.
    testsupport::ClickOnForm(*form, 615 + 150, 615 + 300);
    EXPECT_EQ(Who(), (std::vector<std::string>{"form down", "form up"}));
}

}  // namespace
