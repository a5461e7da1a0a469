// The grab frame on the real display (Xvfb with a window manager): sized by
// the program, also below its smallest size and partly off the screen, the
// window the X server has and the frame's own layout agree once the window
// manager has answered, and "X" then closes the frame, also while the window
// manager hands the focus round.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/outside_programs.h"
#include "grabframe/grab_frame_host.h"
#include "main_window_with_frame.h"
#include "runtime/detail/form_impl.h"
#include "runtime/screen.h"
#include "shell/main_window.h"
#include "support/gui_test.h"
#include "support/wait_for.h"

namespace grabframetest {
namespace {

struct Size {
    int32_t width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The frame's window as the X server has it (xwininfo, not the toolkit).
std::optional<Size> ServerSize(uint32_t window) {
    const e2etest::ProgramResult info = e2etest::RunProgram({"xwininfo", "-id", std::to_string(window)});
    if (info.status != 0) return std::nullopt;
    Size size;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Width:") != std::string::npos) size.width = std::atoi(line.c_str() + line.find(':') + 1);
        if (line.find("Height:") != std::string::npos) size.height = std::atoi(line.c_str() + line.find(':') + 1);
    }
    return size;
}

class FrameOnTheDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || std::string(std::getenv("TARNVEL_DISPLAY") ? std::getenv("TARNVEL_DISPLAY") : "") != "x11")
            GTEST_SKIP() << "runs on the real display: scripts/test x11 starts Xvfb and openbox";
        OpenMainWindowWithGrabFrame(main, host);
    }

    void TearDown() override {
        CloseMainWindowWithGrabFrame(main, host);
    }

    // The client area as the frame lays it out, in pixels.
    static Size LaidOut(tarnvel::GrabFrame& frame) {
        const runtime::ScreenObject& screen = runtime::Screen();
        return {static_cast<int32_t>(frame.ScaleWidth() / screen.TwipsPerPixelX() + 0.5f),
                static_cast<int32_t>(frame.ScaleHeight() / screen.TwipsPerPixelY() + 0.5f)};
    }

    // Handles events until the server's window and the layout agree and stay
    // so for a while (the window manager answers in its own time); the last
    // pair seen when they never do.
    static std::pair<Size, Size> Settle(tarnvel::GrabFrame& frame) {
        std::pair<Size, Size> seen;
        int agreeing = 0;
        for (int round = 0; round < 200 && agreeing < 10; ++round) {
            testsupport::ProcessEvents();
            // Ten looks 10 ms apart that agree: the window manager has no answer still on its way.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            testsupport::ProcessEvents();
            seen = {ServerSize(frame.hWnd().value).value_or(Size{}), LaidOut(frame)};
            agreeing = seen.first == seen.second ? agreeing + 1 : 0;
        }
        return seen;
    }

    // Handles events until the toolkit's active window is or is not the
    // given one (the window manager answers in its own time); whether it came.
    static bool WaitForActive(const runtime::Form& form, bool active) {
        return testsupport::WaitFor([&] {
            testsupport::ProcessEvents();
            return (QApplication::activeWindow() == form.Impl().window) == active;
        });
    }

    std::unique_ptr<tarnvel::MainWindow> main;
    std::unique_ptr<tarnvel::GrabFrameHost> host;
};

TEST_F(FrameOnTheDisplay, LayoutFollowsTheWindowAndXClosesItAfterAnySize) {
    struct Case {
        float left, top, width, height;
    };
    // Below the smallest size, the smallest, the design size, large, and
    // reaching past the screen's right and bottom edges and its top-left.
    const Case cases[] = {
        {3000, 2000, 200, 300},   {3000, 2000, 945, 600},   {3000, 2000, 2655, 2490}, {1500, 1500, 9000, 7500},
        {13000, 9500, 9000, 7500}, {-2000, -1500, 4000, 3000}, {6000, 4000, 200, 7500}, {6000, 4000, 9000, 300},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& wanted : cases) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", frame moved to " << wanted.left << ", "
                                              << wanted.top << " and sized " << wanted.width << " x "
                                              << wanted.height << " twips");
            host->ShowGrabFrame();
            testsupport::ProcessEvents();
            tarnvel::GrabFrame* frame = host->Frame();
            ASSERT_NE(frame, nullptr);
            frame->Move(wanted.left, wanted.top, wanted.width, wanted.height);
            testsupport::ProcessEvents();
            const auto [server, laidOut] = Settle(*frame);
            EXPECT_EQ(server, laidOut) << "the server's window is " << server.width << " x " << server.height
                                       << " pixels, the frame laid out for " << laidOut.width << " x "
                                       << laidOut.height;
            testsupport::Click(frame->closeButton);
            EXPECT_EQ(host->Frame(), nullptr) << "\"X\" left the grab frame loaded";
            EXPECT_FALSE(main->GrabFrameOpen);
            host->UnloadGrabFrame();
            testsupport::ProcessEvents();
        }
    }
}

// Opened afresh each time, moved and sized between: "X" lies inside the frame
// every time it opens (its place comes from the border measured at load).
TEST_F(FrameOnTheDisplay, XLiesInsideTheFrameEachTimeItOpens) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(::testing::Message() << "opened for the " << round + 1 << ". time");
        host->ShowGrabFrame();
        testsupport::ProcessEvents();
        tarnvel::GrabFrame* frame = host->Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->CloseButtonInset, frame->closeButton.Width()) << "measured at load";
        EXPECT_GE(frame->closeButton.Left(), 0);
        EXPECT_LE(frame->closeButton.Left() + frame->closeButton.Width(), frame->ScaleWidth());
        const float width = static_cast<float>(300 + (round * 977) % 8700);
        const float height = static_cast<float>(300 + (round * 631) % 7200);
        frame->Move(static_cast<float>((round * 1733) % 14000) - 2000, static_cast<float>((round * 1231) % 10000) - 1500,
                    width, height);
        // The window manager sizes the window in its own time: click once the window has the laid-out size.
        Settle(*frame);
        EXPECT_LE(frame->closeButton.Left() + frame->closeButton.Width(), frame->ScaleWidth()) << "after a resize";
        testsupport::Click(frame->closeButton);
        EXPECT_EQ(host->Frame(), nullptr) << "\"X\" left the grab frame loaded";
        testsupport::ProcessEvents();
        if (HasFailure()) break;
    }
}

// The main window minimized (as a grab does) makes the window manager focus
// another window; restored, it takes the focus back. A click on "X" held
// meanwhile still closes the frame: the frame never takes the focus.
TEST_F(FrameOnTheDisplay, XClosesTheFrameWhileTheFocusMovesBack) {
    host->ShowGrabFrame();
    testsupport::ProcessEvents();
    tarnvel::GrabFrame* frame = host->Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitForActive(*main, true)) << "the main window never became active";

    main->SetWindowState(runtime::WindowMinimized);
    ASSERT_TRUE(WaitForActive(*main, false)) << "the main window stayed active when minimized";
    EXPECT_FALSE(WaitForActive(*frame, true)) << "the window manager gave the frame the focus";
    main->SetWindowState(runtime::WindowNormal);
    testsupport::Press(frame->closeButton);
    ASSERT_TRUE(WaitForActive(*main, true)) << "the restored main window never became active again";
    testsupport::Release(frame->closeButton);
    EXPECT_EQ(host->Frame(), nullptr) << "\"X\" left the grab frame loaded";
    EXPECT_FALSE(main->GrabFrameOpen);
}

}  // namespace
}  // namespace grabframetest
