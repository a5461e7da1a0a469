// GrabWindowRegion of the whole screen on a Wayland desktop: one picture from
// the desktop portal (TARNVEL_DISPLAY=portal, or WAYLAND_DISPLAY set), cut to
// XWayland's screen.

#include <benchmark/benchmark.h>

#include <string>

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "runtime/application.h"

namespace {

void PortalWholeScreenGrab(benchmark::State& state) {
    const display::HWND desktop = display::GetDesktopWindow();
    display::RECT rect;
    if (!desktop || !display::GetWindowRect(desktop, &rect)) {
        state.SkipWithError(("no display: " + display::BackendError()).c_str());
        return;
    }
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    for (auto _ : state) {
        ole::PictureRef picture = tarnvel::GrabWindowRegion(desktop, 0, 0, 0, width, height);
        if (!picture) {
            state.SkipWithError("the portal gave no picture");
            return;
        }
        benchmark::DoNotOptimize(picture.Handle());
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(PortalWholeScreenGrab)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The portal's answer comes through the toolkit's event loop.
    runtime::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
