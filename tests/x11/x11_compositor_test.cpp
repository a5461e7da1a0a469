// Our see-through frame as on a user's desktop: managed by openbox (so inside
// a window-manager frame, without decorations) and painted by a compositing
// manager (xcompmgr, in the modes users start it with). The key colour is
// see-through to the eye, the copy leaves the whole frame (and the shadow the
// compositor draws under it) out, also while it fades, the frame is back on
// the screen afterwards, and at a new size the copy has nothing of the old
// shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/wait_for.h"
#include "support/window_manager_ready.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr gdi::COLORREF kRedKey = 0x000000FF;
constexpr uint32_t kKeyPixel = 0xFF0000;     // the key as a 24-bit TrueColor pixel
constexpr uint32_t kBorderPixel = 0x00FF00;  // the frame's opaque border
constexpr int32_t kBorder = 12;

using testsupport::WaitFor;

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// A screen read: Bgrx32 pixels of an area.
struct Picture {
    Area area;
    std::vector<uint8_t> bytes;
    Rgb At(int32_t x, int32_t y) const {  // root coordinates
        const uint8_t* pixel = bytes.data() + (std::size_t(y - area.y) * area.width + (x - area.x)) * 4;
        return {pixel[2], pixel[1], pixel[0]};
    }
};

Picture Read(x11::X11Backend& backend, const Area& area) {
    Picture picture{area, std::vector<uint8_t>(std::size_t(area.width) * area.height * 4, 0)};
    gdi::PixelBuffer buffer{picture.bytes.data(), std::ptrdiff_t(area.width) * 4, area.width, area.height,
                            gdi::PixelFormat::Bgrx32, nullptr};
    auto surface = backend.Surface(backend.DesktopWindow(), false);
    EXPECT_TRUE(surface && surface->Read(area.x, area.y, area.width, area.height, buffer, 0, 0));
    return picture;
}

Rgb FromPixel(uint32_t pixel) {
    return {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
}

// The frame's pixels as the program renders them: the key inside an opaque border.
bool OnBorder(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x < kBorder || y < kBorder || x >= width - kBorder || y >= height - kBorder;
}

struct Mode {
    const char* name;
    std::vector<std::string> arguments;
    // Client- and server-side shadows are drawn under the whole window
    // rectangle, so the compositor darkens what shows through the key.
    bool shadows;
};

class UnderCompositingManager : public ::testing::TestWithParam<Mode> {
protected:
    UnderCompositingManager() : server_("1024x768x24") {}
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(server_);
        if (FindProgram("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
        if (FindProgram("xcompmgr").empty()) GTEST_SKIP() << "xcompmgr is not installed";
        windowManager_ = std::make_unique<RunningProgram>(testsupport::OpenboxCommand(), server_.Name());
        ASSERT_TRUE(windowManager_->Started());
        std::string failure;
        ASSERT_TRUE(testsupport::WaitUntilWindowsAreManaged(server_.Name(), 15000, failure)) << failure;

        std::vector<std::string> command{"xcompmgr"};
        command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        compositor_ = std::make_unique<RunningProgram>(command, server_.Name());
        ASSERT_TRUE(compositor_->Started());
        ASSERT_TRUE(WaitFor([&] { return SelectionOwned("_NET_WM_CM_S0"); })) << "xcompmgr did not start";

        backend_ = server_.MakeBackend();
        ASSERT_TRUE(backend_);
        ASSERT_TRUE(backend_->HasShapeExtension());
        // To the eye: a reader of another client, which knows nothing of our windows.
        viewer_ = x11::X11Backend::Create({}, failure);
        ASSERT_TRUE(viewer_) << failure;
    }
    void TearDown() override {
        if (!server_.Running()) return;
        for (xcb_window_t window : windows_) xcb_destroy_window(server_.Connection().get(), window);
        for (xcb_pixmap_t pixmap : pixmaps_) xcb_free_pixmap(server_.Connection().get(), pixmap);
        server_.Connection().Sync();
    }

    xcb_window_t Root() { return server_.Connection().Screen()->root; }
    xcb_atom_t Atom(const char* name) { return server_.Connection().Atom(name); }
    std::vector<uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type) {
        return server_.Connection().Property(window, name, type);
    }
    bool SelectionOwned(const char* name) {
        xcb_connection_t* c = server_.Connection().get();
        auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(name)), nullptr);
        const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        return owned;
    }
    xcb_window_t Parent(xcb_window_t window) {
        xcb_connection_t* c = server_.Connection().get();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : 0;
        std::free(tree);
        return parent;
    }
    Area ClientArea(xcb_window_t window) {
        xcb_connection_t* c = server_.Connection().get();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto* place = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(), 0, 0), nullptr);
        Area area;
        if (geometry && place) area = {place->dst_x, place->dst_y, geometry->width, geometry->height};
        std::free(geometry);
        std::free(place);
        return area;
    }

    // A pixmap the server paints the window's background from: the window
    // needs no client to draw it, like a window whose program has painted it.
    xcb_pixmap_t Pixmap(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixelAt) {
        TestConnection& connection = server_.Connection();
        xcb_connection_t* c = connection.get();
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, connection.Screen()->root_depth, pixmap, Root(), uint16_t(width), uint16_t(height));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap, 0, nullptr);
        constexpr int32_t kRowsPerRequest = 32;  // well inside the request size limit
        std::vector<uint32_t> rows;
        for (int32_t top = 0; top < height; top += kRowsPerRequest) {
            const int32_t count = std::min(kRowsPerRequest, height - top);
            rows.assign(std::size_t(width) * count, 0);
            for (int32_t y = 0; y < count; ++y) {
                for (int32_t x = 0; x < width; ++x) rows[std::size_t(y) * width + x] = pixelAt(x, top + y);
            }
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(count), 0,
                          int16_t(top), 0, connection.Screen()->root_depth, uint32_t(rows.size() * 4),
                          reinterpret_cast<const uint8_t*>(rows.data()));
        }
        xcb_free_gc(c, gc);
        connection.Sync();
        pixmaps_.push_back(pixmap);
        return pixmap;
    }
    // A managed window without decorations (as our frame asks for), painted from a pixmap.
    xcb_window_t MakeWindow(int32_t x, int32_t y, int32_t width, int32_t height, xcb_pixmap_t background) {
        TestConnection& connection = server_.Connection();
        xcb_connection_t* c = connection.get();
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t values[] = {background};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, Root(), int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, connection.Screen()->root_visual,
                          XCB_CW_BACK_PIXMAP, values);
        const uint32_t noDecorations[5] = {2, 0, 0, 0, 0};  // flags: decorations; decorations: none
        const xcb_atom_t motif = Atom("_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, noDecorations);
        connection.Sync();
        windows_.push_back(window);
        return window;
    }
    bool Framed(xcb_window_t window) {
        return Parent(window) != Root() && server_.Connection().GeometryOf(window).viewable;
    }

    // Whether, to the eye, the area shows the frame's border where frame
    // says and the pattern everywhere else (darkened by a shadow in the
    // shadow modes: then at least never the key colour nor the border's).
    testing::AssertionResult Shows(const Area& area, const Area& frame, const Area& under) {
        const Picture seen = Read(*viewer_, area);
        for (int32_t y = area.y; y < area.y + area.height; y += 2) {
            for (int32_t x = area.x; x < area.x + area.width; x += 2) {
                const Rgb got = seen.At(x, y);
                const bool inFrame = x >= frame.x && y >= frame.y && x < frame.x + frame.width &&
                                     y < frame.y + frame.height;
                const bool border = inFrame && OnBorder(x - frame.x, y - frame.y, frame.width, frame.height);
                const bool right = border ? got == FromPixel(kBorderPixel)
                                   : GetParam().shadows
                                       ? !(got == FromPixel(kKeyPixel)) && !(got == FromPixel(kBorderPixel))
                                       : got == PatternAt(x - under.x, y - under.y);
                if (!right) {
                    return testing::AssertionFailure()
                           << (border ? "border" : "see-through") << " pixel " << x << "," << y << " shows "
                           << int(got.red) << "," << int(got.green) << "," << int(got.blue);
                }
            }
        }
        return testing::AssertionSuccess();
    }
    testing::AssertionResult ShowsFrameOverPattern(const Area& frame, const Area& under) {
        return Shows(frame, frame, under);
    }
    // Whether a copy of ours of the area is exactly the pattern underneath.
    testing::AssertionResult CopyIsPattern(const Area& area, const Area& under) {
        const Picture copy = Read(*backend_, area);
        for (int32_t y = area.y; y < area.y + area.height; ++y) {
            for (int32_t x = area.x; x < area.x + area.width; ++x) {
                const Rgb got = copy.At(x, y);
                if (!(got == PatternAt(x - under.x, y - under.y))) {
                    return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(got.red) << ","
                                                       << int(got.green) << "," << int(got.blue);
                }
            }
        }
        return testing::AssertionSuccess();
    }
    // The frame at a size, as the runtime does it: the window resized (the
    // window manager applies the size in its own time), then painted and
    // shaped. Like any program it paints again what the new shape uncovers,
    // once the window manager's frame has taken the shape on.
    void ShapeFrame(xcb_window_t frame, int32_t width, int32_t height) {
        const auto pixelAt = [&](int32_t x, int32_t y) {
            return OnBorder(x, y, width, height) ? kBorderPixel : kKeyPixel;
        };
        TestConnection& connection = server_.Connection();
        xcb_connection_t* c = connection.get();
        const uint32_t background = Pixmap(width, height, pixelAt);
        xcb_change_window_attributes(c, frame, XCB_CW_BACK_PIXMAP, &background);
        ASSERT_TRUE(backend_->SetWindowPos(display::HWND(frame), display::HWND(), 0, 0, width, height,
                                           display::SWP_NOMOVE | display::SWP_NOACTIVATE));
        ASSERT_TRUE(WaitFor([&] {
            const auto geometry = connection.GeometryOf(frame);
            return geometry.width == width && geometry.height == height;
        })) << "the window manager did not apply the size";
        xcb_clear_area(c, 0, frame, 0, 0, 0, 0);
        std::vector<uint8_t> rendered(std::size_t(width) * height * 4);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t pixel = pixelAt(x, y);
                std::memcpy(&rendered[(std::size_t(y) * width + x) * 4], &pixel, 4);
            }
        }
        const gdi::PixelBuffer pixels{rendered.data(), width * 4, width, height, gdi::PixelFormat::Bgrx32, nullptr};
        ASSERT_TRUE(backend_->ApplyColourKeyShape(display::HWND(frame), pixels));
        const xcb_window_t outer = Parent(frame);
        if (outer != Root()) {
            ASSERT_TRUE(WaitFor([&] { return ShapeSize(outer) == std::pair{width, height}; }))
                << "the window manager's frame did not take the shape on";
        }
        xcb_clear_area(c, 0, frame, 0, 0, 0, 0);
        connection.Sync();
    }
    // The size of the box round a window's bounding shape.
    std::pair<int32_t, int32_t> ShapeSize(xcb_window_t window) {
        xcb_connection_t* c = server_.Connection().get();
        auto* extents = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr);
        std::pair<int32_t, int32_t> size{0, 0};
        if (extents && extents->bounding_shaped) {
            size = {extents->bounding_shape_extents_width, extents->bounding_shape_extents_height};
        }
        std::free(extents);
        return size;
    }

    PrivateServer server_;
    std::unique_ptr<RunningProgram> windowManager_;
    std::unique_ptr<RunningProgram> compositor_;
    std::unique_ptr<x11::X11Backend> backend_;
    std::unique_ptr<x11::X11Backend> viewer_;
    std::vector<xcb_window_t> windows_;
    std::vector<xcb_pixmap_t> pixmaps_;
};

TEST_P(UnderCompositingManager, TheFrameIsSeeThroughLeftOutOfTheCopyAndBackAfterwards) {
    // Another application's window with the pattern, and our frame over it.
    const xcb_window_t below = MakeWindow(40, 40, 640, 480, Pixmap(640, 480, [](int32_t x, int32_t y) {
        const Rgb colour = PatternAt(x, y);
        return (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) | colour.blue;
    }));
    xcb_map_window(server_.Connection().get(), below);
    server_.Connection().Sync();
    ASSERT_TRUE(WaitFor([&] { return Framed(below); })) << "openbox did not manage the window below";
    const Area under = ClientArea(below);

    const xcb_window_t frame = MakeWindow(0, 0, 200, 160, XCB_BACK_PIXMAP_NONE);
    const display::HWND handle(frame);
    backend_->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    ASSERT_TRUE(backend_->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));
    ShapeFrame(frame, 200, 160);
    ASSERT_TRUE(backend_->SetWindowPos(handle, display::HWND_TOPMOST, under.x + 100, under.y + 80, 200, 160,
                                       display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE));
    ASSERT_TRUE(WaitFor([&] { return Framed(frame); })) << "openbox did not manage the frame";
    Area area = ClientArea(frame);
    ASSERT_EQ(area.width, 200);

    // The compositor shows it a moment later.
    ASSERT_TRUE(WaitFor([&] { return ShowsFrameOverPattern(area, under); })) << ShowsFrameOverPattern(area, under).message();

    // Our copy of a rectangle reaching beyond the frame all round leaves all of it out, every time.
    const Area around{area.x - 20, area.y - 20, area.width + 40, area.height + 40};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(CopyIsPattern(around, under));
        EXPECT_TRUE(server_.Connection().GeometryOf(frame).viewable);
        EXPECT_TRUE(server_.Connection().BoundingShaped(frame)) << "the see-through shape was not put back";
        EXPECT_TRUE(WaitFor([&] { return ShowsFrameOverPattern(area, under); }))
            << "the frame did not come back on the screen: " << ShowsFrameOverPattern(area, under).message();
    }

    // Larger, then smaller than at first: nothing of an earlier border stays on the screen.
    for (const auto& [width, height] : {std::pair{280, 220}, std::pair{160, 130}}) {
        SCOPED_TRACE(width);
        ShapeFrame(frame, width, height);
        ASSERT_TRUE(WaitFor([&] { return ClientArea(frame).width == width; }));
        area = ClientArea(frame);
        EXPECT_TRUE(WaitFor([&] { return ShowsFrameOverPattern(area, under); }))
            << ShowsFrameOverPattern(area, under).message();
        // Where the frame was larger the compositor may be slow to paint
        // again, but nothing of it is in our copy.
        const Area largest{area.x, area.y, 280, 220};
        EXPECT_TRUE(CopyIsPattern(largest, under));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UnderCompositingManager,
    ::testing::Values(Mode{"Plain", {}, false}, Mode{"ClientShadows", {"-c"}, true},
                      Mode{"ServerShadows", {"-s"}, true}, Mode{"ShadowsAndFades", {"-cfF"}, true},
                      Mode{"Automatic", {"-a"}, false}),
    [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11test
