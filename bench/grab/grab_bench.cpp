// GrabWindowRegion of the whole screen (the X server named by DISPLAY), and a
// plain memcpy of one frame of the same size as the floor it is measured against.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture/grab_window_region.h"
#include "display/display.h"

namespace {

// A width of 0 tells the benchmarks that no screen could be read.
struct ScreenSize {
    int32_t width = 0, height = 0;
};

// Measures the desktop window's rectangle. The size stays 0 x 0 when there is no window DC or the
// rectangle cannot be read.
ScreenSize Screen() {
    ScreenSize size;
    const gdi::HDC dc = display::GetWindowDC(display::GetDesktopWindow());
    if (!dc) return size;
    const gdi::HBITMAP probe = gdi::CreateCompatibleBitmap(dc, 1, 1);
    gdi::DeleteObject(probe);
    display::RECT rect;
    if (display::GetWindowRect(display::GetDesktopWindow(), &rect)) {
        size = {rect.right - rect.left, rect.bottom - rect.top};
    }
    display::ReleaseDC(display::GetDesktopWindow(), dc);
    return size;
}

void WholeScreenGrab(benchmark::State& state) {
    const ScreenSize size = Screen();
    if (size.width <= 0) {
        state.SkipWithError(("no display: " + display::BackendError()).c_str());
        return;
    }
    // The picture goes out of scope at the end of each pass, so its release is part of the time.
    for (auto _ : state) {
        ole::PictureRef picture =
            tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 0, 0, size.width, size.height);
        benchmark::DoNotOptimize(picture.Handle());
    }
    // The count is widened to 64 bits before multiplying: at 3840 x 2160, 65 passes already exceed
    // a signed 32-bit value.
    state.SetBytesProcessed(int64_t(state.iterations()) * size.width * size.height * 4);
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

void FrameMemcpy(benchmark::State& state) {
    const ScreenSize size = Screen();
    // Without a display the copy falls back to 3840 x 2160, so the floor still gets a figure.
    const std::size_t bytes = std::size_t(size.width > 0 ? size.width : 3840) * (size.height > 0 ? size.height : 2160) * 4;
    std::vector<uint8_t> source(bytes, 1), target(bytes, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// A 1600 x 1200 grab (or the screen, when smaller) with a layered window of
// ours over the rectangle, against the same grab without one: the cost of
// leaving the window out (hide, wait for what is under it, put it back).
void FrameGrab(benchmark::State& state) {
    const ScreenSize size = Screen();
    if (size.width <= 0) {
        state.SkipWithError(("no display: " + display::BackendError()).c_str());
        return;
    }
    const int32_t width = std::min(size.width, 1600), height = std::min(size.height, 1200);
    // With 0 the window is created but never mapped, so both runs share the same setup and differ
    // only in what is on the screen.
    const bool layered = state.range(0) != 0;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must follow the order of the mask bits, lowest first: the background pixel, then
    // override-redirect, which keeps a window manager from moving or framing the window.
    const uint32_t values[] = {0x00FF00, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(width), uint16_t(height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    if (layered) xcb_map_window(connection, window);
    // Waiting for any reply forces a round trip: the server has handled the create and map
    // requests by then, so the window exists before the display calls below use its id. The reply
    // is the caller's to free.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const display::HWND handle(window);
    display::SetWindowLongA(handle, display::GWL_EXSTYLE, display::WS_EX_LAYERED);
    // The key colour differs from the window's background, so the key does not make the window
    // transparent.
    display::SetLayeredWindowAttributes(handle, 0x0000FF, 255, display::LWA_COLORKEY);
    for (auto _ : state) {
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 0, 0, width, height);
        benchmark::DoNotOptimize(picture.Handle());
    }
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}

// Real time is reported because waiting for the X server uses little CPU time in this process.
BENCHMARK(FrameGrab)->Arg(0)->Arg(1)->ArgName("layered")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeScreenGrab)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Supplies main, so the display is first reached from inside the benchmarks, through Screen.
BENCHMARK_MAIN();
