// The program's windows on a real X server: layered windows left out of the
// screen copy and put back at once, the colour-key shape (see-through to the
// eye and to the mouse), topmost placement without activation, the style word.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/wait_for.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr int kWidth = PatternedScreenSuite<>::kWidth, kHeight = PatternedScreenSuite<>::kHeight;
constexpr uint32_t kGreen = 0x00FF00;  // pixel values of a 24-bit TrueColor visual
constexpr uint32_t kBlue = 0x0000FF;
constexpr gdi::COLORREF kRedKey = 0x000000FF;

std::vector<uint8_t> ReadScreen(x11::X11Backend& backend, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(std::size_t(width) * height * 4, 0);
    gdi::PixelBuffer buffer{bytes.data(), std::ptrdiff_t(width) * 4, width, height, gdi::PixelFormat::Bgrx32, nullptr};
    auto surface = backend.Surface(backend.DesktopWindow(), false);
    EXPECT_TRUE(surface && surface->Read(x, y, width, height, buffer, 0, 0));
    return bytes;
}

Rgb At(const std::vector<uint8_t>& bytes, int32_t width, int32_t x, int32_t y) {
    const uint8_t* pixel = bytes.data() + (std::size_t(y) * width + x) * 4;
    return {pixel[2], pixel[1], pixel[0]};
}

// Whether a region read is exactly the pattern.
testing::AssertionResult IsPattern(const std::vector<uint8_t>& bytes, int32_t left, int32_t top, int32_t width,
                                   int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Rgb got = At(bytes, width, x, y);
            if (!(got == PatternAt(left + x, top + y))) {
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(got.red) << ","
                                                   << int(got.green) << "," << int(got.blue);
            }
        }
    }
    return testing::AssertionSuccess();
}

class Windows : public PatternedScreenSuite<> {
protected:
    void SetUp() override {
        if (!ServerReady()) return;
        backend_ = server_->MakeBackend();
        ASSERT_TRUE(backend_);
        ASSERT_TRUE(backend_->HasShapeExtension());
    }
    void TearDown() override {
        if (!server_ || !server_->Running()) return;
        for (xcb_window_t window : made_) xcb_destroy_window(server_->Connection().get(), window);
        server_->Connection().Sync();
    }
    xcb_window_t MakeWindow(int x, int y, int width, int height, uint32_t background) {
        made_.push_back(server_->Connection().MakeWindow(x, y, width, height, background));
        return made_.back();
    }
    void MakeLayered(xcb_window_t window) {
        const display::HWND handle(window);
        const int32_t style = backend_->GetWindowLong(handle, display::GWL_EXSTYLE);
        backend_->SetWindowLong(handle, display::GWL_EXSTYLE, style | display::WS_EX_LAYERED);
        ASSERT_TRUE(backend_->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));
    }
    std::unique_ptr<x11::X11Backend> backend_;
    std::vector<xcb_window_t> made_;
};

TEST_F(Windows, TheExtendedStyleWordIsKeptPerWindow) {
    const xcb_window_t first = MakeWindow(10, 10, 20, 20, kGreen);
    const xcb_window_t second = MakeWindow(40, 10, 20, 20, kGreen);
    EXPECT_EQ(backend_->GetWindowLong(display::HWND(first), display::GWL_EXSTYLE), 0);
    EXPECT_EQ(backend_->SetWindowLong(display::HWND(first), display::GWL_EXSTYLE, display::WS_EX_LAYERED | 0x8), 0);
    EXPECT_EQ(backend_->GetWindowLong(display::HWND(first), display::GWL_EXSTYLE), display::WS_EX_LAYERED | 0x8);
    EXPECT_EQ(backend_->SetWindowLong(display::HWND(first), display::GWL_EXSTYLE, 0x8), display::WS_EX_LAYERED | 0x8);
    EXPECT_EQ(backend_->GetWindowLong(display::HWND(second), display::GWL_EXSTYLE), 0);
    // Only the extended style is kept; other indices and unknown windows give 0.
    EXPECT_EQ(backend_->GetWindowLong(display::HWND(first), -16), 0);
    EXPECT_EQ(backend_->SetWindowLong(display::HWND(0x7FFFFF), display::GWL_EXSTYLE, 1), 0);
    // A colour key needs the layered style first.
    EXPECT_FALSE(backend_->SetLayeredWindowAttributes(display::HWND(second), kRedKey, 255, display::LWA_COLORKEY));
}

TEST_F(Windows, ALayeredWindowIsLeftOutOfTheCopyAndBackInPlaceAfterwards) {
    const xcb_window_t frame = MakeWindow(200, 150, 300, 200, kGreen);
    TestConnection& connection = server_->Connection();
    const auto before = connection.GeometryOf(frame);
    ASSERT_TRUE(before.viewable);

    // Not layered yet: the copy shows the window.
    auto plain = ReadScreen(*backend_, 180, 130, 340, 240);
    EXPECT_TRUE(At(plain, 340, 100, 100) == (Rgb{0, 255, 0}));

    MakeLayered(frame);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto copy = ReadScreen(*backend_, 180, 130, 340, 240);
        EXPECT_TRUE(IsPattern(copy, 180, 130, 340, 240));
        // At once afterwards: same place, same size, still mapped, its shape as it was.
        EXPECT_EQ(connection.GeometryOf(frame), before);
        EXPECT_FALSE(connection.BoundingShaped(frame));
        std::string failure;
        auto viewer = x11::X11Backend::Create({}, failure);
        ASSERT_TRUE(viewer) << failure;
        auto shown = ReadScreen(*viewer, 250, 200, 1, 1);
        EXPECT_TRUE(At(shown, 1, 0, 0) == (Rgb{0, 255, 0})) << "the window is not shown again";
    }
    // A copy that does not touch the window leaves it alone, and needs no waiting.
    auto elsewhere = ReadScreen(*backend_, 600, 500, 100, 100);
    EXPECT_TRUE(IsPattern(elsewhere, 600, 500, 100, 100));
}

// A window of ours that is not see-through leaves the copy only while its
// display affinity asks for it: the same exclusion, then back as it was.
TEST_F(Windows, AWindowExcludedFromCaptureIsLeftOutOfTheCopyUntilItIsIncludedAgain) {
    const xcb_window_t window = MakeWindow(220, 160, 200, 120, kBlue);
    TestConnection& connection = server_->Connection();
    const auto before = connection.GeometryOf(window);
    const display::HWND handle(window);

    EXPECT_TRUE(At(ReadScreen(*backend_, 200, 140, 240, 160), 240, 100, 80) == (Rgb{0, 0, 255}));
    ASSERT_TRUE(backend_->SetWindowDisplayAffinity(handle, display::WDA_EXCLUDEFROMCAPTURE));
    EXPECT_TRUE(IsPattern(ReadScreen(*backend_, 200, 140, 240, 160), 200, 140, 240, 160));
    EXPECT_EQ(connection.GeometryOf(window), before);
    EXPECT_FALSE(connection.BoundingShaped(window));
    std::string failure;
    auto viewer = x11::X11Backend::Create({}, failure);
    ASSERT_TRUE(viewer) << failure;
    EXPECT_TRUE(At(ReadScreen(*viewer, 300, 200, 1, 1), 1, 0, 0) == (Rgb{0, 0, 255})) << "not shown again";

    ASSERT_TRUE(backend_->SetWindowDisplayAffinity(handle, display::WDA_NONE));
    EXPECT_TRUE(At(ReadScreen(*backend_, 200, 140, 240, 160), 240, 100, 80) == (Rgb{0, 0, 255}));
    // Only the two affinities are known; a window that is not there has none.
    EXPECT_FALSE(backend_->SetWindowDisplayAffinity(handle, 0x1));
    EXPECT_FALSE(backend_->SetWindowDisplayAffinity(display::HWND(0x7FFFFF), display::WDA_EXCLUDEFROMCAPTURE));
}

TEST_F(Windows, TheCopyWaitsForASlowWindowUnderneathToRepaint) {
    const std::string client = std::string(std::getenv("TARNVEL_BUILD_DIR") ? std::getenv("TARNVEL_BUILD_DIR") : ".") +
                               "/tests/x11/x_test_client";
    // It repaints 40 ms after each exposure; until then the server still shows our frame's pixels there.
    RunningProgram slow({client, "slow", "600", "100", "200", "150", "0x0000FF", "40"}, server_->Name());
    ASSERT_TRUE(slow.Started());
    ASSERT_EQ(slow.ReadLine(), "ready");
    const xcb_window_t frame = MakeWindow(620, 120, 160, 110, kGreen);
    MakeLayered(frame);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto copy = ReadScreen(*backend_, 600, 100, 200, 150);
        for (const auto& [x, y] : {std::pair{30, 30}, std::pair{100, 75}, std::pair{170, 120}}) {
            EXPECT_TRUE(At(copy, 200, x, y) == (Rgb{0, 0, 255})) << "our frame's pixels are in the copy at " << x << ","
                                                                 << y;
        }
        // The next round comes at once: a paint the client still owes the last
        // one is the window's own colour too, so it cannot pass for ours.
    }
}

// What lies under the frame decides how long the copy waits: the server's
// paint of a background is there at once, a program paints a moment after it
// has read its exposure, however long that takes it; only one that never
// paints is cut short, and then the server's background is in the copy.
TEST_F(Windows, TheCopyWaitsUntilWhatLiesUnderneathHasBeenPaintedAgain) {
    const std::string client = std::string(std::getenv("TARNVEL_BUILD_DIR") ? std::getenv("TARNVEL_BUILD_DIR") : ".") +
                               "/tests/x11/x_test_client";
    struct Underneath {
        const char* what;
        std::vector<std::string> arguments;  // after the place and size
        Rgb expected;
    };
    const Underneath cases[] = {
        {"a window without a background, painted 120 ms after each exposure", {"slow", "0x00FFFF", "120"},
         {0, 255, 255}},
        {"a window that paints over its background 80 ms after each exposure", {"late", "0x0000FF", "0xFFFF00", "80"},
         {255, 255, 0}},
        {"a window whose program never paints: its background", {"late", "0x0000FF", "0xFFFF00", "never"},
         {0, 0, 255}},
    };
    const xcb_window_t frame = MakeWindow(620, 420, 160, 110, kGreen);
    MakeLayered(frame);
    for (const Underneath& underneath : cases) {
        SCOPED_TRACE(underneath.what);
        std::vector<std::string> command{client, underneath.arguments[0], "600", "400", "200", "150"};
        command.insert(command.end(), underneath.arguments.begin() + 1, underneath.arguments.end());
        RunningProgram below(command, server_->Name());
        ASSERT_TRUE(below.Started());
        ASSERT_EQ(below.ReadLine(), "ready");
        // Under our frame, as a window opened below it would be.
        xcb_configure_window(server_->Connection().get(), frame, XCB_CONFIG_WINDOW_STACK_MODE,
                             std::array<uint32_t, 1>{XCB_STACK_MODE_ABOVE}.data());
        server_->Connection().Sync();
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            auto copy = ReadScreen(*backend_, 600, 400, 200, 150);
            int32_t wrong = 0;
            for (int32_t y = 0; y < 150; y += 3) {
                for (int32_t x = 0; x < 200; x += 3) wrong += At(copy, 200, x, y) == underneath.expected ? 0 : 1;
            }
            const Rgb middle = At(copy, 200, 100, 75);
            EXPECT_EQ(wrong, 0) << "the copy does not show what lies underneath; in the middle "
                                << int(middle.red) << "," << int(middle.green) << "," << int(middle.blue);
            EXPECT_FALSE(server_->Connection().BoundingShaped(frame)) << "the frame was not put back";
        }
    }
}

TEST_F(Windows, ColourKeyPixelsAreSeeThroughToTheEyeAndTheMouse) {
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed to click";
    const std::string client = std::string(std::getenv("TARNVEL_BUILD_DIR") ? std::getenv("TARNVEL_BUILD_DIR") : ".") +
                               "/tests/x11/x_test_client";
    // A window of another client underneath, recording the presses it gets.
    RunningProgram below({client, "clicks", "300", "300", "200", "200", "0x0000FF"}, server_->Name());
    ASSERT_TRUE(below.Started());
    ASSERT_EQ(below.ReadLine(), "ready");

    // Our frame above it: green, with the key colour inside a 20-pixel border.
    const int32_t width = 160, height = 120;
    const xcb_window_t frame = MakeWindow(320, 320, width, height, kGreen);
    MakeLayered(frame);
    std::vector<uint8_t> rendered(std::size_t(width) * height * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool inside = x >= 20 && y >= 20 && x < width - 20 && y < height - 20;
            uint8_t* pixel = rendered.data() + (std::size_t(y) * width + x) * 4;
            pixel[0] = 0;                            // blue
            pixel[1] = inside ? 0 : 255;             // green
            pixel[2] = inside ? 255 : 0;             // red: the key inside
        }
    }
    const gdi::PixelBuffer pixels{rendered.data(), width * 4, width, height, gdi::PixelFormat::Bgrx32, nullptr};
    ASSERT_TRUE(backend_->ApplyColourKeyShape(display::HWND(frame), pixels));
    server_->Connection().Sync();

    // To the eye (a reader that does not know the window is ours): below shows through the key.
    std::string failure;
    auto viewer = x11::X11Backend::Create({}, failure);
    ASSERT_TRUE(viewer) << failure;
    auto seen = ReadScreen(*viewer, 320, 320, width, height);
    EXPECT_TRUE(At(seen, width, 80, 60) == (Rgb{0, 0, 255})) << "the key is not see-through";
    EXPECT_TRUE(At(seen, width, 5, 5) == (Rgb{0, 255, 0})) << "the border is not shown";
    EXPECT_TRUE(At(seen, width, 19, 60) == (Rgb{0, 255, 0}));
    EXPECT_TRUE(At(seen, width, 20, 60) == (Rgb{0, 0, 255}));

    // Our own copy leaves the whole window out, and puts the shape back as it was.
    auto copy = ReadScreen(*backend_, 320, 320, width, height);
    EXPECT_TRUE(At(copy, width, 5, 5) == (Rgb{0, 0, 255})) << "the layered window is in the copy";
    auto again = ReadScreen(*viewer, 320, 320, width, height);
    EXPECT_EQ(again, seen) << "the shape was not restored";

    // To the mouse: a click on the key reaches the window below, a click on the border does not.
    EXPECT_EQ(RunProgram({"xdotool", "mousemove", "400", "380", "click", "1"}, server_->Name()), 0);
    EXPECT_EQ(below.ReadLine(), "press 100 80");
    EXPECT_EQ(RunProgram({"xdotool", "mousemove", "325", "325", "click", "1"}, server_->Name()), 0);
    EXPECT_EQ(below.ReadLine(500), "") << "a click on the opaque border went through";

    // No longer layered: opaque again.
    backend_->SetWindowLong(display::HWND(frame), display::GWL_EXSTYLE, 0);
    server_->Connection().Sync();
    EXPECT_FALSE(server_->Connection().BoundingShaped(frame));
}

TEST_F(Windows, TheShapeFollowsTheRenderedPixelsAtEachSize) {
    const xcb_window_t frame = MakeWindow(50, 50, 40, 30, kGreen);
    MakeLayered(frame);
    struct Case {
        const char* name;
        std::vector<const char*> rows;  // '#' opaque, '.' key
        int expectedRectangles;
    };
    const Case cases[] = {
        {"all key", {"....", "...."}, 0},
        {"all opaque", {"####", "####"}, 1},
        {"a hole", {"####", "#..#", "#..#", "####"}, 4},
        {"stripes", {"#.#.", "#.#.", ".#.#"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t width = 4, height = static_cast<int32_t>(c.rows.size());
        std::vector<uint8_t> rendered(std::size_t(width) * height * 3);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* pixel = rendered.data() + (std::size_t(y) * width + x) * 3;
                const bool opaque = c.rows[y][x] == '#';
                pixel[0] = opaque ? 0x10 : 0;
                pixel[1] = 0;
                pixel[2] = 0xFF;
            }
        }
        const gdi::PixelBuffer pixels{rendered.data(), width * 3, width, height, gdi::PixelFormat::Bgr24, nullptr};
        ASSERT_TRUE(backend_->ApplyColourKeyShape(display::HWND(frame), pixels));
        xcb_connection_t* c11 = server_->Connection().get();
        for (uint8_t kind : {uint8_t(XCB_SHAPE_SK_BOUNDING), uint8_t(XCB_SHAPE_SK_INPUT)}) {
            auto* reply = xcb_shape_get_rectangles_reply(c11, xcb_shape_get_rectangles(c11, frame, kind), nullptr);
            ASSERT_TRUE(reply);
            const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
            const int count = xcb_shape_get_rectangles_rectangles_length(reply);
            EXPECT_EQ(count, c.expectedRectangles);
            // Every opaque pixel is covered exactly once, no key pixel at all.
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    int covered = 0;
                    for (int index = 0; index < count; ++index) {
                        const xcb_rectangle_t& r = rectangles[index];
                        covered += x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
                    }
                    EXPECT_EQ(covered, c.rows[y][x] == '#' ? 1 : 0) << x << "," << y;
                }
            }
            std::free(reply);
        }
    }
}

TEST_F(Windows, ARepaintOfOurWindowDuringTheCopyKeepsItOutAndItsNewShapeComesAfter) {
    const xcb_window_t frame = MakeWindow(300, 400, 120, 80, kGreen);
    const display::HWND handle(frame);
    // What the window paints: opaque at first, then only its left half (the right half the key colour).
    const auto rendered = [](int32_t opaqueWidth) {
        std::vector<uint8_t> pixels(std::size_t(120) * 80 * 3);
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 0; x < 120; ++x) {
                uint8_t* pixel = pixels.data() + (std::size_t(y) * 120 + x) * 3;
                pixel[0] = x < opaqueWidth ? 0x10 : 0;
                pixel[2] = 0xFF;
            }
        }
        return pixels;
    };
    std::vector<uint8_t> whole = rendered(120), left = rendered(60);
    const gdi::PixelBuffer wholePixels{whole.data(), 120 * 3, 120, 80, gdi::PixelFormat::Bgr24, nullptr};
    const gdi::PixelBuffer leftPixels{left.data(), 120 * 3, 120, 80, gdi::PixelFormat::Bgr24, nullptr};

    // Every time the copy lets our windows paint, this one paints anew, as the toolkit does when the window
    // manager reshapes the frame round it.
    x11::X11Backend* painting = nullptr;
    int paints = 0;
    x11::BackendOptions options;
    options.paintPump = [&] {
        if (!painting) return;
        ++paints;
        painting->ApplyColourKeyShape(handle, leftPixels);
    };
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    ASSERT_TRUE(backend) << failure;
    backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    ASSERT_TRUE(backend->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));
    ASSERT_TRUE(backend->ApplyColourKeyShape(handle, wholePixels));
    painting = backend.get();

    auto copy = ReadScreen(*backend, 280, 380, 160, 120);
    EXPECT_GT(paints, 0) << "the copy never let the window paint";
    EXPECT_TRUE(IsPattern(copy, 280, 380, 160, 120)) << "the repaint brought the window back into the copy";

    // Afterwards the window shows what it painted last: its left half.
    painting = nullptr;
    xcb_connection_t* c11 = server_->Connection().get();
    auto* extents = xcb_shape_query_extents_reply(c11, xcb_shape_query_extents(c11, frame), nullptr);
    ASSERT_TRUE(extents);
    EXPECT_TRUE(extents->bounding_shaped);
    EXPECT_EQ(extents->bounding_shape_extents_width, 60);
    EXPECT_EQ(extents->bounding_shape_extents_height, 80);
    std::free(extents);
    auto viewer = x11::X11Backend::Create({}, failure);
    ASSERT_TRUE(viewer) << failure;
    auto shown = ReadScreen(*viewer, 300, 400, 120, 80);
    EXPECT_TRUE(At(shown, 120, 20, 40) == (Rgb{0, 255, 0})) << "the window's left half is not shown again";
    EXPECT_TRUE(At(shown, 120, 100, 40) == PatternAt(400, 440)) << "the right half is not see-through";
}

// A failure the copy meets while our windows are out of the picture (here
// from the paint pump, which the toolkit runs while the copy waits) reaches
// the caller, and every window is back as it was: seen, taking clicks, its
// shape exactly what it had. A window left with an empty shape would be
// invisible and let every click through to what lies beneath.
struct InjectedFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(Windows, AFailureWhileTheWindowsAreOutOfTheCopyPutsThemBack) {
    TestConnection& connection = server_->Connection();
    // One see-through in its left half (a colour-key shape), one opaque without a shape of its own.
    const xcb_window_t keyed = MakeWindow(200, 150, 120, 80, kGreen);
    const xcb_window_t plain = MakeWindow(360, 150, 100, 80, kBlue);
    bool failing = false;
    int failures = 0;
    x11::BackendOptions options;
    options.paintPump = [&] {
        if (!failing || !connection.BoundingShapeOf(keyed).Empty()) return;
        ++failures;
        throw InjectedFailure("a paint failed");
    };
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    ASSERT_TRUE(backend) << failure;
    std::vector<uint8_t> rendered(std::size_t(120) * 80 * 3, 0);
    for (std::size_t pixel = 0; pixel < rendered.size(); pixel += 3) {
        const bool left = (pixel / 3) % 120 < 60;
        rendered[pixel + 1] = left ? 0 : 0xFF;
        rendered[pixel + 2] = left ? 0xFF : 0;  // the key colour, red
    }
    const gdi::PixelBuffer pixels{rendered.data(), 120 * 3, 120, 80, gdi::PixelFormat::Bgr24, nullptr};
    for (const xcb_window_t window : {keyed, plain}) {
        const display::HWND handle(window);
        backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
        ASSERT_TRUE(backend->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));
    }
    ASSERT_TRUE(backend->ApplyColourKeyShape(display::HWND(keyed), pixels));
    const auto keyedShape = connection.BoundingShapeOf(keyed);
    const auto plainShape = connection.BoundingShapeOf(plain);
    ASSERT_TRUE(keyedShape.shaped && !keyedShape.Empty());
    ASSERT_FALSE(plainShape.shaped);

    auto surface = backend->Surface(backend->DesktopWindow(), false);
    ASSERT_TRUE(surface);
    std::vector<uint8_t> bytes(std::size_t(340) * 160 * 4, 0);
    const gdi::PixelBuffer copy{bytes.data(), 340 * 4, 340, 160, gdi::PixelFormat::Bgrx32, nullptr};
    failing = true;
    EXPECT_THROW(surface->Read(180, 130, 340, 160, copy, 0, 0), InjectedFailure);
    failing = false;
    ASSERT_EQ(failures, 1) << "the failure did not come while the windows were out of the picture";

    EXPECT_EQ(connection.BoundingShapeOf(keyed), keyedShape);
    EXPECT_EQ(connection.BoundingShapeOf(plain), plainShape);
    auto viewer = x11::X11Backend::Create({}, failure);
    ASSERT_TRUE(viewer) << failure;
    EXPECT_TRUE(At(ReadScreen(*viewer, 290, 190, 1, 1), 1, 0, 0) == (Rgb{0, 255, 0})) << "not seen again";
    EXPECT_TRUE(At(ReadScreen(*viewer, 410, 190, 1, 1), 1, 0, 0) == (Rgb{0, 0, 255})) << "not seen again";
    EXPECT_TRUE(At(ReadScreen(*viewer, 230, 190, 1, 1), 1, 0, 0) == PatternAt(230, 190)) << "see-through no more";
    EXPECT_EQ(connection.TopLevelUnderPointerAt(290, 190), keyed) << "clicks go through";
    EXPECT_EQ(connection.TopLevelUnderPointerAt(410, 190), plain) << "clicks go through";

    // The next copy leaves them out and puts them back as ever.
    EXPECT_TRUE(IsPattern(ReadScreen(*backend, 180, 130, 340, 160), 180, 130, 340, 160));
    EXPECT_EQ(connection.BoundingShapeOf(keyed), keyedShape);
    EXPECT_EQ(connection.BoundingShapeOf(plain), plainShape);
}

// Where the compositor reads the screen (a Wayland desktop), our windows are
// unmapped for the read: one that fails maps them again all the same.
TEST_F(Windows, AFailedReadByTheCompositorMapsTheWindowsAgain) {
    TestConnection& connection = server_->Connection();
    const xcb_window_t window = MakeWindow(200, 150, 120, 80, kGreen);
    class FailingScreen : public display::ScreenSource {
    public:
        explicit FailingScreen(TestConnection& connection, xcb_window_t window)
            : connection_(connection), window_(window) {}
        bool Read(const display::RECT&, int32_t, int32_t, int32_t, int32_t, const gdi::PixelBuffer&, int32_t,
                  int32_t) override {
            unmappedDuringRead = !connection_.GeometryOf(window_).viewable;
            throw InjectedFailure("the compositor gave no picture");
        }
        bool unmappedDuringRead = false;

    private:
        TestConnection& connection_;
        xcb_window_t window_;
    };
    auto screen = std::make_shared<FailingScreen>(connection, window);
    x11::BackendOptions options;
    options.screenSource = screen;
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    ASSERT_TRUE(backend) << failure;
    const display::HWND handle(window);
    backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    ASSERT_TRUE(backend->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));

    auto surface = backend->Surface(backend->DesktopWindow(), false);
    ASSERT_TRUE(surface);
    std::vector<uint8_t> bytes(std::size_t(200) * 150 * 4, 0);
    const gdi::PixelBuffer copy{bytes.data(), 200 * 4, 200, 150, gdi::PixelFormat::Bgrx32, nullptr};
    EXPECT_THROW(surface->Read(180, 130, 200, 150, copy, 0, 0), InjectedFailure);
    ASSERT_TRUE(screen->unmappedDuringRead) << "the window was not out of the picture during the read";
    EXPECT_TRUE(connection.GeometryOf(window).viewable) << "left unmapped";
    EXPECT_EQ(connection.TopLevelUnderPointerAt(260, 190), window);
}

// A compositor whose picture has twice the server's pixels a side (a Wayland
// output at scale 2): the desktop is the picture's size, a read of it reaches
// the source in the picture's pixels with our window out of the picture where
// it lies in the server's, and a window's own surface, sized in the server's
// pixels, is not read at all rather than read as part of the window.
TEST_F(Windows, AScreenOfTwiceThePixelsIsReadInItsOwnPixels) {
    TestConnection& connection = server_->Connection();
    const xcb_window_t window = MakeWindow(200, 150, 120, 80, kGreen);
    struct SourceRead {
        int32_t x, y, width, height;
        bool windowUnmapped;
    };
    class DoubleScreen : public display::ScreenSource {
    public:
        DoubleScreen(TestConnection& connection, xcb_window_t window) : connection_(connection), window_(window) {}
        bool ScreenSize(const display::RECT& root, int32_t& width, int32_t& height) override {
            width = 2 * (root.right - root.left);
            height = 2 * (root.bottom - root.top);
            return true;
        }
        bool ToScreenPixels(const display::RECT& area, display::RECT& out) override {
            out = {2 * area.left, 2 * area.top, 2 * area.right, 2 * area.bottom};
            return true;
        }
        bool ToWindowArea(const display::RECT& area, display::RECT& out) override {
            out = {area.left / 2, area.top / 2, (area.right + 1) / 2, (area.bottom + 1) / 2};
            return true;
        }
        bool Read(const display::RECT& screen, int32_t x, int32_t y, int32_t width, int32_t height,
                  const gdi::PixelBuffer&, int32_t, int32_t) override {
            EXPECT_EQ(screen.right, 2048);
            EXPECT_EQ(screen.bottom, 1536);
            reads.push_back({x, y, width, height, !connection_.GeometryOf(window_).viewable});
            return true;
        }
        std::vector<SourceRead> reads;

    private:
        TestConnection& connection_;
        xcb_window_t window_;
    };
    auto screen = std::make_shared<DoubleScreen>(connection, window);
    x11::BackendOptions options;
    options.screenSource = screen;
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    ASSERT_TRUE(backend) << failure;
    const display::HWND handle(window);
    backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    ASSERT_TRUE(backend->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));

    display::RECT desktop;
    ASSERT_TRUE(backend->WindowRect(backend->DesktopWindow(), desktop));
    EXPECT_EQ(desktop.right - desktop.left, 2048);
    EXPECT_EQ(desktop.bottom - desktop.top, 1536);
    display::RECT marked{210, 160, 290, 200};
    ASSERT_TRUE(backend->LogicalToPhysicalRect(marked));
    EXPECT_EQ(marked.left, 420);
    EXPECT_EQ(marked.bottom, 400);

    auto surface = backend->Surface(backend->DesktopWindow(), false);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), 2048);
    EXPECT_EQ(surface->Height(), 1536);
    std::vector<uint8_t> bytes(std::size_t(300) * 200 * 4, 0);
    const gdi::PixelBuffer copy{bytes.data(), 300 * 4, 300, 200, gdi::PixelFormat::Bgrx32, nullptr};
    // Over the window where it is at twice its coordinates; and far from it.
    ASSERT_TRUE(surface->Read(420, 320, 300, 200, copy, 0, 0));
    ASSERT_TRUE(surface->Read(1600, 1200, 300, 200, copy, 0, 0));
    ASSERT_EQ(screen->reads.size(), 2u);
    EXPECT_EQ(screen->reads[0].x, 420);
    EXPECT_EQ(screen->reads[0].y, 320);
    EXPECT_EQ(screen->reads[0].width, 300);
    EXPECT_TRUE(screen->reads[0].windowUnmapped) << "the window was in the picture under it";
    EXPECT_FALSE(screen->reads[1].windowUnmapped) << "the window was taken off for a read far from it";
    EXPECT_TRUE(connection.GeometryOf(window).viewable) << "left unmapped";

    auto windowSurface = backend->Surface(handle, true);
    ASSERT_TRUE(windowSurface);
    EXPECT_FALSE(windowSurface->Read(0, 0, 100, 60, copy, 0, 0)) << "a window's surface read as part of it";
    EXPECT_EQ(screen->reads.size(), 2u);
}

TEST_F(Windows, TopmostShowsTheWindowWithoutActivatingItAndKeepsItsSizeValid) {
    TestConnection& connection = server_->Connection();
    const xcb_window_t window = connection.MakeManagedWindow(100, 100, 200, 150, kGreen);
    made_.push_back(window);
    ASSERT_FALSE(connection.GeometryOf(window).viewable);
    // As the grab frame asks: topmost, at -1000,-1000 with zero size, shown without activation.
    ASSERT_TRUE(backend_->SetWindowPos(display::HWND(window), display::HWND_TOPMOST, -1000, -1000, 0, 0,
                                       display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE));
    connection.Sync();
    const auto geometry = connection.GeometryOf(window);
    EXPECT_TRUE(geometry.viewable);
    EXPECT_EQ(geometry.x, -1000);
    EXPECT_EQ(geometry.y, -1000);
    EXPECT_EQ(geometry.width, 1);  // X has no empty windows
    EXPECT_EQ(geometry.height, 1);

    auto property = [&](const char* name, xcb_atom_t type) {
        xcb_connection_t* c = connection.get();
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, type, 0, 16), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        std::free(atom);
        return values;
    };
    auto atomOf = [&](const char* name) {
        xcb_connection_t* c = connection.get();
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = atom->atom;
        std::free(atom);
        return value;
    };
    EXPECT_EQ(property("_NET_WM_STATE", XCB_ATOM_ATOM), std::vector<uint32_t>{atomOf("_NET_WM_STATE_ABOVE")});
    EXPECT_EQ(property("_NET_WM_USER_TIME", XCB_ATOM_CARDINAL), std::vector<uint32_t>{0});

    // Moving and sizing alone.
    ASSERT_TRUE(backend_->SetWindowPos(display::HWND(window), display::HWND(), 10, 20, 300, 200, 0));
    connection.Sync();
    EXPECT_EQ(connection.GeometryOf(window), (TestConnection::Geometry{10, 20, 300, 200, true}));
    ASSERT_TRUE(backend_->SetWindowPos(display::HWND(window), display::HWND(), 0, 0, 50, 50,
                                       display::SWP_NOMOVE | display::SWP_NOSIZE));
    connection.Sync();
    EXPECT_EQ(connection.GeometryOf(window), (TestConnection::Geometry{10, 20, 300, 200, true}));
    EXPECT_FALSE(backend_->SetWindowPos(display::HWND(0x7FFFFF), display::HWND_TOPMOST, 0, 0, 1, 1, 0));
}

// Xvfb cannot run without the Shape extension, so the backend is told not to use it.
TEST(WithoutShape, ColourKeysAreRefusedAndReadsStillWork) {
    PrivateServer server("640x480x24");
    X11TEST_REQUIRE_SERVER(server);
    setenv("DISPLAY", server.Name().c_str(), 1);
    x11::BackendOptions options;
    options.useShape = false;
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    ASSERT_TRUE(backend) << failure;
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->HasShapeExtension());
    const xcb_window_t window = server.Connection().MakeWindow(10, 10, 50, 50, kGreen);
    const display::HWND handle(window);
    backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    EXPECT_FALSE(backend->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));
    std::vector<uint8_t> rendered(50 * 50 * 4, 0);
    const gdi::PixelBuffer pixels{rendered.data(), 200, 50, 50, gdi::PixelFormat::Bgrx32, nullptr};
    EXPECT_FALSE(backend->ApplyColourKeyShape(handle, pixels));
    // The window stays opaque and in the copy; nothing fails.
    auto copy = ReadScreen(*backend, 0, 0, 100, 100);
    EXPECT_TRUE(At(copy, 100, 30, 30) == (Rgb{0, 255, 0}));
}

}  // namespace
}  // namespace x11test

namespace x11test {
namespace {

// With a compositing manager the screen is what it paints from its own
// buffers, a moment after every change: the copy must still leave our
// layered window out, and the window must come back.
TEST(UnderCompositor, ALayeredWindowIsLeftOutAndComesBack) {
    if (FindProgram("xcompmgr").empty()) GTEST_SKIP() << "xcompmgr is not installed";
    PrivateServer server("1024x768x24");
    X11TEST_REQUIRE_SERVER(server);
    ASSERT_TRUE(server.PaintPattern(kWidth, kHeight));
    RunningProgram compositor({"xcompmgr"}, server.Name());
    ASSERT_TRUE(compositor.Started());
    TestConnection& connection = server.Connection();
    auto owned = [&] {
        xcb_connection_t* c = connection.get();
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
        auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        const bool result = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        std::free(atom);
        return result;
    };
    ASSERT_TRUE(testsupport::WaitFor(owned)) << "xcompmgr did not start";

    auto backend = server.MakeBackend();
    ASSERT_TRUE(backend);
    std::string failure;
    auto viewer = x11::X11Backend::Create({}, failure);
    ASSERT_TRUE(viewer) << failure;
    // The compositor paints the root from its own idea of the wallpaper: put a window under ours instead.
    const xcb_window_t under = connection.MakeWindow(250, 200, 400, 300, kBlue);
    const xcb_window_t frame = connection.MakeWindow(300, 250, 260, 180, kGreen);
    const auto frameShown = [&] { return At(ReadScreen(*viewer, 400, 300, 1, 1), 1, 0, 0) == Rgb{0, 255, 0}; };
    ASSERT_TRUE(testsupport::WaitFor(frameShown)) << "the compositor never showed it";

    const display::HWND handle(frame);
    backend->SetWindowLong(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    ASSERT_TRUE(backend->SetLayeredWindowAttributes(handle, kRedKey, 255, display::LWA_COLORKEY));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto copy = ReadScreen(*backend, 300, 250, 260, 180);
        bool allUnder = true;
        for (int32_t y = 0; y < 180 && allUnder; y += 3) {
            for (int32_t x = 0; x < 260 && allUnder; x += 3) allUnder = At(copy, 260, x, y) == Rgb{0, 0, 255};
        }
        EXPECT_TRUE(allUnder) << "the layered window is in the copy: " << int(At(copy, 260, 100, 100).red) << "," << int(At(copy, 260, 100, 100).green) << "," << int(At(copy, 260, 100, 100).blue);
        EXPECT_TRUE(connection.GeometryOf(frame).viewable);
        EXPECT_FALSE(connection.BoundingShaped(frame));
        // The compositor paints it back in its own time.
        EXPECT_TRUE(testsupport::WaitFor(frameShown)) << "the window did not come back on the screen";
    }
    xcb_destroy_window(connection.get(), frame);
    xcb_destroy_window(connection.get(), under);
    connection.Sync();
}

}  // namespace
}  // namespace x11test
