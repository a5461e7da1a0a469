// The layer under a real window manager (openbox): frames, the active window,
// the "above" state, and showing a window without giving it the focus.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "x11_fixture.h"

namespace x11test {
namespace {

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class UnderWindowManager : public ::testing::Test {
protected:
    UnderWindowManager() : server_("1024x768x24") {}
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(server_);
        if (FindProgram("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
        windowManager_ = std::make_unique<RunningProgram>(
            std::vector<std::string>{"openbox", "--sm-disable"}, server_.Name());
        ASSERT_TRUE(windowManager_->Started());
        ASSERT_TRUE(WaitFor([&] { return Property(Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).size() == 1; },
                            10000))
            << "openbox did not start";
        // It announces itself before it manages windows, and drops map requests
        // made while it starts: ask again until it frames a probe window.
        TestConnection& connection = server_.Connection();
        const xcb_window_t probe = connection.MakeManagedWindow(0, 0, 10, 10, 0);
        ASSERT_TRUE(WaitFor(
            [&] {
                xcb_map_window(connection.get(), probe);
                connection.Sync();
                return WaitFor([&] { return Parent(probe) != Root(); }, 300);
            },
            15000))
            << "openbox does not manage windows";
        xcb_destroy_window(connection.get(), probe);
        connection.Sync();
        backend_ = server_.MakeBackend();
        ASSERT_TRUE(backend_);
    }
    xcb_window_t Root() { return server_.Connection().Screen()->root; }
    xcb_atom_t Atom(const char* name) { return server_.Connection().Atom(name); }
    std::vector<uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type) {
        return server_.Connection().Property(window, name, type);
    }
    bool HasState(xcb_window_t window, const char* state) {
        const auto states = Property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), Atom(state)) != states.end();
    }
    xcb_window_t Active() {
        const auto active = Property(Root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? 0 : active[0];
    }
    xcb_window_t Parent(xcb_window_t window) {
        xcb_connection_t* c = server_.Connection().get();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : 0;
        std::free(tree);
        return parent;
    }
    // A normal application window, mapped and managed (reparented into a frame).
    xcb_window_t MapManagedWindow(int x, int y, int width, int height) {
        TestConnection& connection = server_.Connection();
        const xcb_window_t window = connection.MakeManagedWindow(x, y, width, height, 0x336699);
        xcb_map_window(connection.get(), window);
        connection.Sync();
        EXPECT_TRUE(WaitFor([&] { return Parent(window) != Root() && connection.GeometryOf(window).viewable; }))
            << "the window manager did not frame the window";
        return window;
    }

    PrivateServer server_;
    std::unique_ptr<RunningProgram> windowManager_;
    std::unique_ptr<x11::X11Backend> backend_;
};

TEST_F(UnderWindowManager, TheWholeWindowIsTheFrameAndTheForegroundIsTheActiveWindow) {
    const xcb_window_t window = MapManagedWindow(100, 80, 300, 200);
    ASSERT_TRUE(WaitFor([&] { return Active() == window; })) << "openbox did not activate the new window";
    EXPECT_EQ(backend_->ForegroundWindow(), display::HWND(window));

    display::RECT outer;
    ASSERT_TRUE(backend_->WindowRect(display::HWND(window), outer));
    auto client = backend_->Surface(display::HWND(window), true);
    auto whole = backend_->Surface(display::HWND(window), false);
    ASSERT_TRUE(client && whole);
    EXPECT_EQ(client->Width(), 300);
    EXPECT_EQ(client->Height(), 200);
    EXPECT_EQ(whole->Width(), outer.right - outer.left);
    EXPECT_EQ(whole->Height(), outer.bottom - outer.top);
    EXPECT_GT(whole->Height(), client->Height()) << "the frame's title bar is part of the whole window";

    // The client area lies inside the outer rectangle; reading both shows the window's colour.
    std::vector<uint8_t> bytes(4 * 4, 0);
    gdi::PixelBuffer one{bytes.data(), 4, 1, 1, gdi::PixelFormat::Bgrx32, nullptr};
    ASSERT_TRUE(client->Read(150, 100, 1, 1, one, 0, 0));
    EXPECT_EQ(bytes[0], 0x99);
    EXPECT_EQ(bytes[2], 0x33);
}

TEST_F(UnderWindowManager, TopmostAsksForTheAboveStateAndShowsWithoutTakingTheFocus) {
    const xcb_window_t main = MapManagedWindow(50, 50, 400, 300);
    ASSERT_TRUE(WaitFor([&] { return Active() == main; }));

    // A window not yet shown, as the grab frame is when it places itself.
    TestConnection& connection = server_.Connection();
    const xcb_window_t frame = connection.MakeManagedWindow(0, 0, 200, 150, 0x00FF00);
    ASSERT_TRUE(backend_->SetWindowPos(display::HWND(frame), display::HWND_TOPMOST, 300, 200, 200, 150,
                                       display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE));
    ASSERT_TRUE(WaitFor([&] { return connection.GeometryOf(frame).viewable; })) << "not shown";
    EXPECT_TRUE(WaitFor([&] { return HasState(frame, "_NET_WM_STATE_ABOVE"); })) << "not above";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Active(), main) << "showing the frame took the focus";

    // A window already shown: the window manager is asked, and sets the state itself.
    const xcb_window_t other = MapManagedWindow(600, 100, 200, 200);
    ASSERT_FALSE(HasState(other, "_NET_WM_STATE_ABOVE"));
    ASSERT_TRUE(backend_->SetWindowPos(display::HWND(other), display::HWND_TOPMOST, 0, 0, 0, 0,
                                       display::SWP_NOMOVE | display::SWP_NOSIZE | display::SWP_NOACTIVATE));
    EXPECT_TRUE(WaitFor([&] { return HasState(other, "_NET_WM_STATE_ABOVE"); }));

    // The frame's outer corner goes where it was asked.
    display::RECT rect;
    ASSERT_TRUE(WaitFor([&] { return backend_->WindowRect(display::HWND(frame), rect) && rect.left == 300; }));
    EXPECT_EQ(rect.top, 200) << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
}

}  // namespace
}  // namespace x11test
