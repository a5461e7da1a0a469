#pragma once
// A private X server per test suite, with the pattern on its root window
// (painted by ImageMagick's "display", a client that is not ours) and an xcb
// connection of the test's own for making windows.

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "x11/x11_backend.h"
#include "x_server.h"

namespace x11test {

class TestConnection {
public:
    explicit TestConnection(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
    ~TestConnection() { xcb_disconnect(connection_); }
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;
    bool Usable() const { return !xcb_connection_has_error(connection_); }
    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* Screen() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data; }
    void Sync() const { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    // An atom by name; 0 when the server gives none.
    xcb_atom_t Atom(const char* name) const {
        auto* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
    // A window's 32-bit property values (at most 64); empty when it has none.
    std::vector<uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type) const {
        auto* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, Atom(name), type, 0, 64),
                                             nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // A plain override-redirect window filled with a pixel value by the server itself.
    xcb_window_t MakeWindow(int x, int y, int width, int height, uint32_t background, bool map = true) {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {background, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, Screen()->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen()->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (map) xcb_map_window(connection_, window);
        Sync();
        return window;
    }
    // A window as an application makes one: managed by the window manager, if any.
    xcb_window_t MakeManagedWindow(int x, int y, int width, int height, uint32_t background) {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {background};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, Screen()->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen()->root_visual, XCB_CW_BACK_PIXEL, values);
        Sync();
        return window;
    }
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool viewable = false;
        bool operator==(const Geometry&) const = default;
    };
    Geometry GeometryOf(xcb_window_t window) const {
        Geometry result;
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        auto* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        if (geometry) result = {geometry->x, geometry->y, geometry->width, geometry->height, false};
        if (attributes) result.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(geometry);
        std::free(attributes);
        return result;
    }
    bool BoundingShaped(xcb_window_t window) const {
        auto* extents = xcb_shape_query_extents_reply(connection_, xcb_shape_query_extents(connection_, window), nullptr);
        const bool shaped = extents && extents->bounding_shaped;
        std::free(extents);
        return shaped;
    }
    // What a window shows, as the server has it: its bounding shape's rectangles,
    // or none when it has no shape of its own (then all of it shows).
    struct BoundingShape {
        bool shaped = false;
        std::vector<std::vector<int>> rectangles;  // x, y, width, height
        bool Empty() const { return shaped && rectangles.empty(); }
        bool operator==(const BoundingShape&) const = default;
        friend void PrintTo(const BoundingShape& shape, std::ostream* out) {
            if (!shape.shaped) *out << "no shape of its own";
            if (shape.Empty()) *out << "an empty shape";
            for (const auto& r : shape.rectangles) *out << "(" << r[0] << "," << r[1] << " " << r[2] << "x" << r[3] << ")";
        }
    };
    BoundingShape BoundingShapeOf(xcb_window_t window) const {
        BoundingShape shape;
        shape.shaped = BoundingShaped(window);
        if (!shape.shaped) return shape;
        auto* reply = xcb_shape_get_rectangles_reply(
            connection_, xcb_shape_get_rectangles(connection_, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        if (!reply) return shape;
        const xcb_rectangle_t* first = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
            shape.rectangles.push_back({first[i].x, first[i].y, first[i].width, first[i].height});
        }
        std::free(reply);
        return shape;
    }
    // The top-level window a click at (x, y) on the root would reach; 0 for the root itself.
    xcb_window_t TopLevelUnderPointerAt(int x, int y) const {
        xcb_warp_pointer(connection_, XCB_WINDOW_NONE, Screen()->root, 0, 0, 0, 0, static_cast<int16_t>(x),
                         static_cast<int16_t>(y));
        auto* pointer = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, Screen()->root), nullptr);
        const xcb_window_t child = pointer ? pointer->child : 0;
        std::free(pointer);
        return child;
    }

private:
    xcb_connection_t* connection_;
};

// Runs the test's body against a private Xvfb; the screen string is Xvfb's "WxHxD".
class PrivateServer {
public:
    explicit PrivateServer(const std::string& screen, const std::vector<std::string>& extra = {})
        : server_(screen, extra) {
        if (server_.Running()) connection_ = std::make_unique<TestConnection>(server_.Name());
    }
    bool Running() const { return server_.Running() && connection_ && connection_->Usable(); }
    const std::string& Failure() const { return server_.Failure(); }
    const std::string& Name() const { return server_.Name(); }
    TestConnection& Connection() { return *connection_; }

    // A backend of ours on this server (DISPLAY is what the layer connects to).
    std::unique_ptr<x11::X11Backend> MakeBackend(bool useSharedMemory = true) {
        setenv("DISPLAY", server_.Name().c_str(), 1);
        x11::BackendOptions options;
        options.useSharedMemory = useSharedMemory;
        std::string failure;
        auto backend = x11::X11Backend::Create(options, failure);
        EXPECT_TRUE(backend) << failure;
        return backend;
    }
    // Paints the pattern on the root window with ImageMagick's display. It
    // has ended, its requests taken, before the root is read back (it ends
    // with 1 even when it painted: the pixels are the judge).
    bool PaintPattern(int width, int height) {
        const std::string path = TemporaryPath("pattern.ppm");
        if (!WritePatternPpm(path, width, height)) return false;
        const bool ran = RunProgram({"display", "-window", "root", path}, server_.Name()) != -1;
        std::remove(path.c_str());
        return ran && RootPixelIsPattern(width - 1, height - 1) && RootPixelIsPattern(width / 2, height / 3);
    }

private:
    bool RootPixelIsPattern(int x, int y) {
        xcb_connection_t* c = connection_->get();
        auto* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->Screen()->root, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        bool same = false;
        if (image && xcb_get_image_data_length(image) >= 4) {
            const uint8_t* pixel = xcb_get_image_data(image);
            const Rgb expected = PatternAt(x, y);
            same = pixel[0] == expected.blue && pixel[1] == expected.green && pixel[2] == expected.red;
        }
        std::free(image);
        return same;
    }
    XvfbServer server_;
    std::unique_ptr<TestConnection> connection_;
};

#define X11TEST_REQUIRE_SERVER(server)                                                                 \
    do {                                                                                               \
        if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";                      \
        ASSERT_TRUE((server).Running()) << "could not start a private Xvfb: " << (server).Failure();  \
    } while (false)

// A suite with a private 1024 x 768 true-colour server of its own, started
// before its first test with the pattern painted on the root window, and
// stopped after its last. Base is ::testing::Test or a TestWithParam.
template <typename Base = ::testing::Test>
class PatternedScreenSuite : public Base {
public:
    static constexpr int kWidth = 1024, kHeight = 768;

protected:
    static void SetUpTestSuite() {
        server_ = new PrivateServer("1024x768x24");
        if (server_->Running()) painted_ = server_->PaintPattern(kWidth, kHeight);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // For a suite's SetUp to call first: skips or fails the test unless the
    // server runs with the pattern on it (then the caller returns at once).
    bool ServerReady() {
        [this] {
            X11TEST_REQUIRE_SERVER(*server_);
            ASSERT_FALSE(FindProgram("display").empty()) << "ImageMagick's display is needed to paint the screen";
            ASSERT_TRUE(painted_) << "the pattern could not be painted on the screen";
        }();
        return !this->IsSkipped() && !this->HasFatalFailure();
    }
    static inline PrivateServer* server_ = nullptr;
    static inline bool painted_ = false;
};

}  // namespace x11test
