// The X11 backend's screen surfaces under a real X server: exact pixels from
// another client's drawing, through MIT-SHM and through plain GetImage, with
// rectangles on and past every edge; an 8-bit PseudoColor server's indices
// and colormap.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "x11_fixture.h"

namespace x11test {
namespace {

// Reads rectangles of a known pattern through a backend's surface into buffers filled beforehand
// with a marker byte, so that a wrong pixel and a write outside the visible part both show.
// Capture owns such a buffer, and ExpectPatternRead compares it with PatternAt, pixel by pixel.
// The TrueColourScreen tests share the suite's painted server and run once for each transport,
// with a fresh backend per test. The tests that need another depth or a missing extension start a
// private server, and the PseudoColor one also needs a separate painter program that reports which
// colormap cells it used.
constexpr int kWidth = PatternedScreenSuite<>::kWidth, kHeight = PatternedScreenSuite<>::kHeight;
// Not zero, so that a read which blackens the part off the screen is caught as well.
constexpr uint8_t kUntouched = 0xA5;  // what the destination held before the read

// The buffer points into bytes, so the buffer of a copied Capture would still point at the
// original's memory. Build it in place and pass it by reference.
struct Capture {
    int32_t width, height, bytesPerPixel;
    std::vector<uint8_t> bytes;
    gdi::PixelBuffer buffer;
    // Any format but Indexed8 counts as four bytes a pixel. Rows are packed top-down: 300 x 200 in
    // Bgrx32 gives a stride of 1200 and 240000 bytes.
    Capture(int32_t w, int32_t h, gdi::PixelFormat format)
        : width(w), height(h), bytesPerPixel(format == gdi::PixelFormat::Indexed8 ? 1 : 4),
          bytes(std::size_t(w) * h * bytesPerPixel, kUntouched) {
        buffer = {bytes.data(), std::ptrdiff_t(w) * bytesPerPixel, w, h, format, nullptr};
    }
    // Nothing is range-checked, so x and y must lie inside the capture. In a Bgrx32 capture 100
    // wide, At(10, 20) is byte (20 * 100 + 10) * 4 = 8040.
    const uint8_t* At(int32_t x, int32_t y) const { return bytes.data() + (std::size_t(y) * width + x) * bytesPerPixel; }
};

// Looks at four bytes, so it fits Bgrx32 captures only; with one byte a pixel it would take in the
// neighbours.
bool Untouched(const uint8_t* pixel) {
    return pixel[0] == kUntouched && pixel[1] == kUntouched && pixel[2] == kUntouched && pixel[3] == kUntouched;
}

// The casts to int matter: a uint8_t would be streamed as a character.
std::string Describe(const uint8_t* pixel) {
    std::ostringstream text;
    text << "B,G,R=" << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
    return text.str();
}

// Checks every pixel: the pattern where the rectangle lies on the screen, untouched elsewhere.
void ExpectPatternRead(const Capture& capture, int32_t left, int32_t top) {
    // Both loops stop at the fifth mismatch, so that a read gone wrong throughout does not report
    // every pixel.
    int mismatches = 0;
    for (int32_t y = 0; y < capture.height && mismatches < 5; ++y) {
        for (int32_t x = 0; x < capture.width && mismatches < 5; ++x) {
            const int32_t screenX = left + x, screenY = top + y;
            const uint8_t* pixel = capture.At(x, y);
            // With left = -40, column 39 is screen column -1 and must keep the marker, while
            // column 40 is screen column 0 and must show the pattern.
            if (screenX < 0 || screenY < 0 || screenX >= kWidth || screenY >= kHeight) {
                if (!Untouched(pixel)) {
                    ++mismatches;
                    ADD_FAILURE() << "off-screen pixel " << x << "," << y << " was written";
                }
                continue;
            }
            const Rgb expected = PatternAt(screenX, screenY);
            // The fourth byte of a Bgrx32 pixel carries no colour and is not compared.
            if (pixel[0] != expected.blue || pixel[1] != expected.green || pixel[2] != expected.red) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << x << "," << y << " (screen " << screenX << "," << screenY << ") is "
                              << Describe(pixel) << ", expected " << int(expected.blue) << "," << int(expected.green)
                              << "," << int(expected.red);
            }
        }
    }
}

// The parameter says whether the backend is asked to use shared memory; every TEST_P below
// therefore holds for both ways of reading.
class TrueColourScreen : public PatternedScreenSuite<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        if (!ServerReady()) return;
        backend_ = server_->MakeBackend(GetParam());
        // A fatal failure in SetUp keeps googletest from running the test body, which is why the
        // bodies use backend_ without checking it.
        ASSERT_TRUE(backend_);
    }
    std::unique_ptr<x11::X11Backend> backend_;
};

TEST_P(TrueColourScreen, DesktopSurfaceDescribesTheScreen) {
    // Without this check a quiet fall back to GetImage would leave both runs testing the same
    // path.
    EXPECT_EQ(backend_->UsesSharedMemory(), GetParam());
    auto surface = backend_->Surface(backend_->DesktopWindow(), false);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), kWidth);
    EXPECT_EQ(surface->Height(), kHeight);
    EXPECT_EQ(surface->Format(), gdi::PixelFormat::Bgrx32);
    EXPECT_EQ(surface->BitsPerPixel(), 32);
    EXPECT_FALSE(surface->IsPaletteDevice());
    EXPECT_EQ(surface->PaletteSize(), 0);
    gdi::PALETTEENTRY entries[4];
    EXPECT_EQ(surface->SystemPalette(0, 4, entries), 0u);
}

// left and top are in the surface's coordinates and may be negative or past its far edge.
struct ReadCase {
    const char* name;
    int32_t left, top, width, height;
};

TEST_P(TrueColourScreen, ReadsExactlyWhatAnotherClientPainted) {
    const ReadCase cases[] = {
        {"whole screen", 0, 0, kWidth, kHeight},
        {"offset", 123, 45, 300, 200},
        {"one pixel at the last corner", kWidth - 1, kHeight - 1, 1, 1},
        {"past the right and bottom edges", kWidth - 100, kHeight - 60, 250, 150},
        {"past the left and top edges", -40, -30, 120, 90},
        {"larger than the screen on every side", -10, -20, kWidth + 30, kHeight + 50},
        {"wholly off the screen", kWidth + 5, 10, 50, 50},
    };
    auto surface = backend_->Surface(backend_->DesktopWindow(), false);
    ASSERT_TRUE(surface);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(c.width, c.height, gdi::PixelFormat::Bgrx32);
        // Read must succeed even when nothing of the rectangle is on the screen: clipping is not a
        // failure. Of the 120 x 90 case at -40, -30, for instance, 80 x 60 pixels are filled.
        ASSERT_TRUE(surface->Read(c.left, c.top, c.width, c.height, capture.buffer, 0, 0));
        ExpectPatternRead(capture, c.left, c.top);
    }
}

TEST_P(TrueColourScreen, ReadsIntoAnOffsetInTheDestinationAndHonoursItsStride) {
    // A bottom-up destination with padding: rows at a negative stride.
    const int32_t width = 64, height = 32, padding = 16;
    const std::ptrdiff_t stride = width * 4 + padding;
    std::vector<uint8_t> memory(std::size_t(stride) * (height + 4), kUntouched);
    // The first row is the last one in memory: the stride is 64 * 4 + 16 = 272, so row 0 starts at
    // byte 272 * 35 = 9520 of 9792 and each next row lies 272 bytes lower.
    gdi::PixelBuffer dest{memory.data() + stride * (height + 3), -stride, width, height + 4,
                          gdi::PixelFormat::Bgrx32, nullptr};
    auto surface = backend_->Surface(backend_->DesktopWindow(), false);
    ASSERT_TRUE(surface->Read(200, 100, width, height, dest, 0, 2));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = dest.Row(y + 2) + 4 * x;
            const Rgb expected = PatternAt(200 + x, 100 + y);
            ASSERT_EQ(pixel[2], expected.red) << x << "," << y;
            ASSERT_EQ(pixel[1], expected.green) << x << "," << y;
            ASSERT_EQ(pixel[0], expected.blue) << x << "," << y;
        }
        // The padding after each row is never written.
        for (int32_t byte = width * 4; byte < stride; ++byte) ASSERT_EQ(dest.Row(y + 2)[byte], kUntouched);
    }
    // The read was placed at row 2, so its 32 rows fill rows 2 to 33; rows 0, 1, 34 and 35 must
    // keep the marker.
    for (int32_t row : {0, 1, height + 2, height + 3}) EXPECT_EQ(dest.Row(row)[0], kUntouched) << row;
}

TEST_P(TrueColourScreen, RefusesADestinationOfAnotherFormat) {
    auto surface = backend_->Surface(backend_->DesktopWindow(), false);
    // At one byte a pixel this holds 64 bytes where Bgrx32 would need 256, so a read that went
    // ahead would run past the end.
    Capture capture(8, 8, gdi::PixelFormat::Indexed8);
    EXPECT_FALSE(surface->Read(0, 0, 8, 8, capture.buffer, 0, 0));
}

TEST_P(TrueColourScreen, WindowSurfacesStartAtTheWindowsPlaceOnTheScreen) {
    TestConnection& connection = server_->Connection();
    // An input-only window shows nothing of its own: what is read is still the pattern.
    const xcb_window_t window = xcb_generate_id(connection.get());
    const uint32_t values[] = {1};
    // X demands depth 0 and border width 0 for an input-only window. The single value belongs to
    // override-redirect, which keeps a window manager from taking the window over.
    xcb_create_window(connection.get(), 0, window, connection.Screen()->root, 300, 200, 80, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection.get(), window);
    // xcb queues requests, so they must reach the server before the backend asks about the window.
    connection.Sync();
    // The window has no frame, so the client area and the whole window must give the same size and
    // pixels.
    for (bool clientArea : {true, false}) {
        auto surface = backend_->Surface(display::HWND(window), clientArea);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->Width(), 80);
        EXPECT_EQ(surface->Height(), 60);
        // Larger than the 80 x 60 window on purpose: columns from 80 and rows from 60 lie past its
        // edge, though still on the screen.
        Capture capture(100, 70, gdi::PixelFormat::Bgrx32);
        ASSERT_TRUE(surface->Read(0, 0, 100, 70, capture.buffer, 0, 0));
        // Inside the window: the screen under it. Past the window's own edge: untouched.
        const Rgb expected = PatternAt(300 + 10, 200 + 20);
        EXPECT_EQ(capture.At(10, 20)[2], expected.red);
        EXPECT_EQ(capture.At(10, 20)[0], expected.blue);
        EXPECT_TRUE(Untouched(capture.At(85, 20)));
        EXPECT_TRUE(Untouched(capture.At(10, 65)));
    }
    display::RECT rect;
    ASSERT_TRUE(backend_->WindowRect(display::HWND(window), rect));
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.top, 200);
    // Right and bottom are exclusive: 300 + 80 and 200 + 60.
    EXPECT_EQ(rect.right, 380);
    EXPECT_EQ(rect.bottom, 260);
    xcb_destroy_window(connection.get(), window);
    connection.Sync();
    // A window that is gone gives an empty surface and a false WindowRect, not stale geometry.
    EXPECT_FALSE(backend_->Surface(display::HWND(window), true));
    EXPECT_FALSE(backend_->WindowRect(display::HWND(window), rect));
}

INSTANTIATE_TEST_SUITE_P(Transport, TrueColourScreen, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SharedMemory" : "GetImage"; });

TEST(WithoutSharedMemory, AServerWithoutMitShmIsReadWithGetImage) {
    PrivateServer server("320x240x24", {"-extension", "MIT-SHM"});
    X11TEST_REQUIRE_SERVER(server);
    ASSERT_TRUE(server.PaintPattern(320, 240));
    // Shared memory is asked for although the server lacks it: the backend must still be created
    // and fall back.
    auto backend = server.MakeBackend(true);
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->UsesSharedMemory());
    auto surface = backend->Surface(backend->DesktopWindow(), false);
    Capture capture(320, 240, gdi::PixelFormat::Bgrx32);
    ASSERT_TRUE(surface->Read(0, 0, 320, 240, capture.buffer, 0, 0));
    // A sample is enough here: 15 rows by 25 columns, 375 pixels.
    for (int32_t y = 0; y < 240; y += 17) {
        for (int32_t x = 0; x < 320; x += 13) {
            const Rgb expected = PatternAt(x, y);
            ASSERT_EQ(capture.At(x, y)[2], expected.red) << x << "," << y;
            ASSERT_EQ(capture.At(x, y)[0], expected.blue) << x << "," << y;
        }
    }
}

// ---- 8-bit PseudoColor ---------------------------------------------------------

class PseudoColourScreen : public ::testing::Test {
protected:
    // The test changes the colormap, so the server belongs to the fixture object, which googletest
    // makes anew for each test.
    PseudoColourScreen() : server_("1024x768x8") {}
    PrivateServer server_;
};

TEST_F(PseudoColourScreen, GivesIndicesAndTheColormapAtThatMoment) {
    X11TEST_REQUIRE_SERVER(server_);
    const std::string client = std::string(std::getenv("TARNVEL_BUILD_DIR") ? std::getenv("TARNVEL_BUILD_DIR") : ".") +
                               "/tests/x11/x_test_client";
    // The place and size given here must match the rectangle read below.
    RunningProgram painter({client, "colormap", "100", "50", "400", "100"}, server_.Name());
    ASSERT_TRUE(painter.Started()) << client;
    std::istringstream ready(painter.ReadLine());
    std::string word;
    ready >> word;
    ASSERT_EQ(word, "ready");
    uint32_t cells[4];
    // The cell numbers come from the painter, in stripe order, so the test assumes no fixed
    // indices.
    for (uint32_t& cell : cells) ready >> cell;

    for (bool useSharedMemory : {true, false}) {
        SCOPED_TRACE(useSharedMemory ? "shared memory" : "GetImage");
        auto backend = server_.MakeBackend(useSharedMemory);
        ASSERT_TRUE(backend);
        auto surface = backend->Surface(backend->DesktopWindow(), false);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->Format(), gdi::PixelFormat::Indexed8);
        EXPECT_EQ(surface->BitsPerPixel(), 8);
        EXPECT_TRUE(surface->IsPaletteDevice());
        EXPECT_EQ(surface->PaletteSize(), 256);

        Capture capture(400, 100, gdi::PixelFormat::Indexed8);
        ASSERT_TRUE(surface->Read(100, 50, 400, 100, capture.buffer, 0, 0));
        for (int stripe = 0; stripe < 4; ++stripe) {
            // Each stripe is 100 wide and is probed at its middle column, such as 250 for stripe
            // 2, in the first, a middle and the last row.
            for (int y : {0, 50, 99}) EXPECT_EQ(*capture.At(stripe * 100 + 50, y), cells[stripe]) << stripe;
        }

        gdi::PALETTEENTRY palette[256];
        ASSERT_EQ(surface->SystemPalette(0, 256, palette), 256u);
        // Red, green and blue of each stripe, in the order of cells; these must agree with what
        // the painter stores.
        const uint8_t stored[4][3] = {{0xFF, 0x11, 0x22}, {0x33, 0xEE, 0x44}, {0x55, 0x66, 0xDD}, {0x77, 0x88, 0x99}};
        for (int stripe = 0; stripe < 4; ++stripe) {
            EXPECT_EQ(palette[cells[stripe]].peRed, stored[stripe][0]);
            EXPECT_EQ(palette[cells[stripe]].peGreen, stored[stripe][1]);
            EXPECT_EQ(palette[cells[stripe]].peBlue, stored[stripe][2]);
        }
        // A part of the palette, and a request past its end.
        gdi::PALETTEENTRY part[8];
        EXPECT_EQ(surface->SystemPalette(cells[0], 1, part), 1u);
        EXPECT_EQ(part[0].peRed, 0xFF);
        // Entries 252 to 255 exist, so four of the eight are given; a start at 256 gives none.
        EXPECT_EQ(surface->SystemPalette(252, 8, part), 4u);
        EXPECT_EQ(surface->SystemPalette(256, 1, part), 0u);
    }

    // The palette is read at the moment it is asked for: change a cell, ask again.
    auto backend = server_.MakeBackend();
    // The surface is made before the cell changes, so a palette kept from its creation would fail
    // the checks below.
    auto surface = backend->Surface(backend->DesktopWindow(), false);
    TestConnection& connection = server_.Connection();
    // X colours have 16 bits a channel and palette entries 8, so 0x1200 must come back as 0x12.
    // Storing works only because the painter's cell is writable; the server refuses a read-only
    // one.
    xcb_coloritem_t item{cells[1], 0x1200, 0x3400, 0x5600, XCB_COLOR_FLAG_RED | XCB_COLOR_FLAG_GREEN | XCB_COLOR_FLAG_BLUE, 0};
    xcb_store_colors(connection.get(), connection.Screen()->default_colormap, 1, &item);
    connection.Sync();
    gdi::PALETTEENTRY entry;
    ASSERT_EQ(surface->SystemPalette(cells[1], 1, &entry), 1u);
    EXPECT_EQ(entry.peRed, 0x12);
    EXPECT_EQ(entry.peGreen, 0x34);
    EXPECT_EQ(entry.peBlue, 0x56);
}

TEST(NoServer, CreatingTheBackendFailsWithAReason) {
    // The test relies on no server running under this display number.
    setenv("DISPLAY", ":4093", 1);
    std::string failure;
    EXPECT_FALSE(x11::X11Backend::Create({}, failure));
    EXPECT_NE(failure.find(":4093"), std::string::npos) << failure;
    // DISPLAY stays unset for the rest of the process, so tests run after this one must name their
    // server themselves.
    unsetenv("DISPLAY");
    EXPECT_FALSE(x11::X11Backend::Create({}, failure));
    EXPECT_EQ(failure, "DISPLAY is not set");
}

}  // namespace
}  // namespace x11test
