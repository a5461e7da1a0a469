// The layer under a real window manager (openbox): frames, the active window,
// the "above" state, and showing a window without giving it the focus.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/wait_for.h"
#include "support/window_manager_ready.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    return testsupport::WaitFor(condition, milliseconds);
}

class UnderWindowManager : public ::testing::Test {
protected:
    UnderWindowManager() : server_("1024x768x24") {}
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(server_);
        if (FindProgram("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
        windowManager_ = std::make_unique<RunningProgram>(testsupport::OpenboxCommand(), server_.Name());
        ASSERT_TRUE(windowManager_->Started());
        std::string failure;
        ASSERT_TRUE(testsupport::WaitUntilWindowsAreManaged(server_.Name(), 15000, failure)) << failure;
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
    // The top-level window whose corner is there; 0 if none.
    xcb_window_t ChildOfRootAt(int16_t x, int16_t y) {
        xcb_connection_t* c = server_.Connection().get();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, Root()), nullptr);
        xcb_window_t found = 0;
        for (int index = 0; tree && index < xcb_query_tree_children_length(tree); ++index) {
            const xcb_window_t child = xcb_query_tree_children(tree)[index];
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr);
            if (geometry && geometry->x == x && geometry->y == y) found = child;
            std::free(geometry);
        }
        std::free(tree);
        return found;
    }
    // openbox takes what clients send it in order: once it has answered a
    // request sent now (the frame extents of a window not yet shown), it is
    // done with everything sent before, the focus it gives a new window included.
    bool WindowManagerIsDoneWithEarlierRequests() {
        TestConnection& connection = server_.Connection();
        const xcb_window_t asker = connection.MakeManagedWindow(0, 0, 10, 10, 0);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = asker;
        request.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(connection.get(), 0, Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        connection.Sync();
        const bool answered =
            WaitFor([&] { return Property(asker, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).size() == 4; });
        xcb_destroy_window(connection.get(), asker);
        connection.Sync();
        return answered;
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
    ASSERT_TRUE(WindowManagerIsDoneWithEarlierRequests()) << "openbox did not answer";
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

// Our see-through window inside openbox's frame, as the grab frame is: the
// window manager follows our emptied shape in its own time, and only then is
// what lies beneath uncovered. The copy waits for the programs beneath to
// paint after that, not for what the frame's own inside showed meanwhile.
TEST_F(UnderWindowManager, ALayeredFramedWindowIsLeftOutUntilWhatLiesBeneathHasPainted) {
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    const std::string client = std::string(build ? build : ".") + "/tests/x11/x_test_client";
    struct Beneath {
        const char* what;
        std::vector<std::string> arguments;  // after the place and size
        uint8_t red, green, blue;
    };
    const Beneath cases[] = {
        {"a window without a background, painted 120 ms after each exposure", {"slow", "0x00FFFF", "120"}, 0, 255, 255},
        {"a window that paints over its background 80 ms after each exposure", {"late", "0x0000FF", "0xFFFF00", "80"},
         255, 255, 0},
        {"a window that repaints itself in two parts 8 ms apart", {"parts", "0x0000FF", "0xFF00FF", "0xFFFF00", "8"},
         255, 255, 0},
    };
    TestConnection& connection = server_.Connection();
    for (const Beneath& beneath : cases) {
        SCOPED_TRACE(beneath.what);
        // Managed, without decorations, layered with a colour key it does not show: all of it is opaque.
        const xcb_window_t frame = connection.MakeManagedWindow(620, 420, 160, 110, 0x00FF00);
        const uint32_t noDecorations[5] = {2, 0, 0, 0, 0};
        const xcb_atom_t motif = Atom("_MOTIF_WM_HINTS");
        xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, frame, motif, motif, 32, 5, noDecorations);
        const display::HWND handle(frame);
        backend_->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
        ASSERT_TRUE(backend_->SetLayeredWindowAttributes(handle, 0x000000FF, 255, display::LWA_COLORKEY));
        ASSERT_TRUE(backend_->SetWindowPos(handle, display::HWND_TOPMOST, 620, 420, 160, 110,
                                           display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE));
        ASSERT_TRUE(WaitFor([&] { return Parent(frame) != Root() && connection.GeometryOf(frame).viewable; }))
            << "openbox did not frame the window";
        display::RECT outer;
        ASSERT_TRUE(WaitFor([&] { return backend_->WindowRect(handle, outer) && outer.left == 620; }));

        // Started once the frame is in place, so that it has no exposures queued but the first.
        std::vector<std::string> command{client, beneath.arguments[0], "600", "400", "200", "150"};
        command.insert(command.end(), beneath.arguments.begin() + 1, beneath.arguments.end());
        RunningProgram below(command, server_.Name());
        ASSERT_TRUE(below.Started());
        ASSERT_EQ(below.ReadLine(), "ready");
        // At the bottom of the stack, under the frame.
        const xcb_window_t window = ChildOfRootAt(600, 400);
        ASSERT_NE(window, 0u) << "the window beneath is not on the screen";
        const uint32_t bottom = XCB_STACK_MODE_BELOW;
        xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
        connection.Sync();

        auto desktop = backend_->Surface(backend_->DesktopWindow(), false);
        ASSERT_TRUE(desktop);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            std::vector<uint8_t> bytes(200 * 150 * 4, 0);
            const gdi::PixelBuffer copy{bytes.data(), 200 * 4, 200, 150, gdi::PixelFormat::Bgrx32, nullptr};
            ASSERT_TRUE(desktop->Read(600, 400, 200, 150, copy, 0, 0));
            int wrong = 0;
            for (std::size_t pixel = 0; pixel < bytes.size(); pixel += 4 * 7) {
                wrong += bytes[pixel + 2] == beneath.red && bytes[pixel + 1] == beneath.green &&
                                 bytes[pixel] == beneath.blue
                             ? 0
                             : 1;
            }
            const uint8_t* middle = &bytes[(75 * 200 + 100) * 4];
            EXPECT_EQ(wrong, 0) << "the copy does not show what lies beneath; in the middle " << int(middle[2])
                                << "," << int(middle[1]) << "," << int(middle[0]);
        }
        xcb_destroy_window(connection.get(), frame);
        connection.Sync();
    }
}

// A failure while our framed window is out of the picture (here from the
// paint pump, which the toolkit runs while the copy waits): the window and
// the window manager's frame round it come back as they were, seen and
// taking clicks, before the failure reaches the caller.
TEST_F(UnderWindowManager, AFailureWhileAFramedWindowIsOutOfTheCopyPutsItAndItsFrameBack) {
    TestConnection& connection = server_.Connection();
    xcb_window_t frame = 0;
    bool failing = false;
    int failures = 0;
    x11::BackendOptions options;
    options.paintPump = [&] {
        if (!failing || !connection.BoundingShapeOf(frame).Empty()) return;
        ++failures;
        throw std::runtime_error("a paint failed");
    };
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    ASSERT_TRUE(backend) << failure;

    const xcb_window_t window = connection.MakeManagedWindow(300, 200, 160, 110, 0x00FF00);
    const display::HWND handle(window);
    backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    ASSERT_TRUE(backend->SetLayeredWindowAttributes(handle, 0x000000FF, 255, display::LWA_COLORKEY));
    ASSERT_TRUE(backend->SetWindowPos(handle, display::HWND_TOPMOST, 300, 200, 160, 110,
                                      display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE));
    ASSERT_TRUE(WaitFor([&] { return Parent(window) != Root() && connection.GeometryOf(window).viewable; }))
        << "openbox did not frame the window";
    for (xcb_window_t up = window; up != Root(); up = Parent(up)) frame = up;
    display::RECT outer;
    ASSERT_TRUE(WaitFor([&] { return backend->WindowRect(handle, outer) && outer.left == 300; }));
    const auto windowShape = connection.BoundingShapeOf(window);
    const auto frameShape = connection.BoundingShapeOf(frame);
    ASSERT_FALSE(frameShape.Empty());

    auto desktop = backend->Surface(backend->DesktopWindow(), false);
    ASSERT_TRUE(desktop);
    std::vector<uint8_t> bytes(std::size_t(outer.right - outer.left) * (outer.bottom - outer.top) * 4, 0);
    const gdi::PixelBuffer copy{bytes.data(), (outer.right - outer.left) * 4, outer.right - outer.left,
                                outer.bottom - outer.top, gdi::PixelFormat::Bgrx32, nullptr};
    failing = true;
    EXPECT_THROW(desktop->Read(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, copy, 0, 0),
                 std::runtime_error);
    failing = false;
    ASSERT_EQ(failures, 1) << "the failure did not come while the frame was out of the picture";

    EXPECT_EQ(connection.BoundingShapeOf(window), windowShape);
    EXPECT_EQ(connection.BoundingShapeOf(frame), frameShape);
    EXPECT_EQ(connection.TopLevelUnderPointerAt(380, 255), frame) << "clicks go through the frame";
    auto viewer = x11::X11Backend::Create({}, failure);
    ASSERT_TRUE(viewer) << failure;
    auto seen = viewer->Surface(viewer->DesktopWindow(), false);
    ASSERT_TRUE(seen);
    std::vector<uint8_t> one(4, 0);
    const gdi::PixelBuffer pixel{one.data(), 4, 1, 1, gdi::PixelFormat::Bgrx32, nullptr};
    ASSERT_TRUE(seen->Read(380, 255, 1, 1, pixel, 0, 0));
    EXPECT_EQ(one[1], 0xFF) << "the window is not seen again";
    EXPECT_EQ(one[2], 0x00);
    xcb_destroy_window(connection.get(), window);
    connection.Sync();
}

}  // namespace
}  // namespace x11test
