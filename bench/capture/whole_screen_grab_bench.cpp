// The whole-screen grab command, from the click to the stamped view on the
// screen, against the bare region copy of the same screen in the same run:
// time, and memory above the idle program.
//
// The screen is the display the program would use: an X server (DISPLAY), or
// a test desktop of TARNVEL_BENCH_SCREEN (e.g. 3840x2160) with
// TARNVEL_DISPLAY=test. bench/capture/run_whole_screen_grab starts an Xvfb of
// each size and runs both.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "display/test_desktop.h"
#include "process_memory.h"
#include "runtime/application.h"
#include "runtime/screen.h"
#include "shell/main_window.h"

namespace {

tarnvel::MainWindow* mainWindow = nullptr;

using tarnvel::bench::Memory;
using tarnvel::bench::ReadMemory;
using tarnvel::bench::ResetPeak;

int32_t ScreenPixelsX() { return static_cast<int32_t>(runtime::Screen().Width() / runtime::Screen().TwipsPerPixelX()); }
int32_t ScreenPixelsY() { return static_cast<int32_t>(runtime::Screen().Height() / runtime::Screen().TwipsPerPixelY()); }

void ClickToStampedView() {
    mainWindow->wholeScreenButton.OnClick();
    runtime::Application::DoEvents();  // the view painted on the screen
}

ole::PictureRef BareRegionCopy() {
    return tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 0, 0, ScreenPixelsX(), ScreenPixelsY());
}

void BM_WholeScreenGrabCommand(benchmark::State& state) {
    for (auto _ : state) ClickToStampedView();
    state.counters["pixels"] = double(ScreenPixelsX()) * ScreenPixelsY();
}

void BM_BareGrabWindowRegion(benchmark::State& state) {
    for (auto _ : state) {
        ole::PictureRef picture = BareRegionCopy();
        benchmark::DoNotOptimize(picture.get());
    }
}

BENCHMARK(BM_BareGrabWindowRegion)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WholeScreenGrabCommand)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time for the side-by-side line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double TimeOf(const std::string& prefix) const {
        for (const auto& [name, time] : times) {
            if (name.rfind(prefix, 0) == 0) return time;
        }
        return 0;
    }
    std::map<std::string, double> times;
};

void ReportMemory() {
    const double frame = 4.0 * ScreenPixelsX() * ScreenPixelsY();

    // The bare copy: what one capture costs.
    runtime::Application::DoEvents();
    Memory idle = ReadMemory();
    ResetPeak();
    long long bareHeld = 0;
    {
        ole::PictureRef picture = BareRegionCopy();
        bareHeld = ReadMemory().resident - idle.resident;
    }
    const long long barePeak = ReadMemory().peak - idle.resident;

    // The command: the three boxes hold the stamped image afterwards.
    mainWindow->aboutOkButton.OnClick();
    runtime::Application::DoEvents();
    idle = ReadMemory();
    ResetPeak();
    ClickToStampedView();
    const Memory after = ReadMemory();
    const long long commandHeld = after.resident - idle.resident;
    const long long commandPeak = after.peak - idle.resident;

    std::printf("screen %dx%d, one frame %.1f MiB\n", ScreenPixelsX(), ScreenPixelsY(), frame / 1048576.0);
    std::printf("  bare GrabWindowRegion:   held %.2f frames, peak %.2f frames above idle\n", bareHeld / frame,
                barePeak / frame);
    std::printf("  whole-screen command:    held %.2f frames, peak %.2f frames above idle\n", commandHeld / frame,
                commandPeak / frame);
    std::printf("  boxes beyond the capture: %.2f frames (target at most 2)\n", (commandHeld - bareHeld) / frame);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* size = std::getenv("TARNVEL_BENCH_SCREEN")) {
        int width = 0, height = 0;
        if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "TARNVEL_BENCH_SCREEN must look like 1920x1080\n");
            return 1;
        }
        display::InstallTestDesktop(width, height);
    }
    if (!display::Backend()) {
        std::fprintf(stderr, "no display: %s\n", display::BackendError().c_str());
        return 1;
    }

    runtime::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto form = std::make_unique<tarnvel::MainWindow>();
    mainWindow = form.get();
    form->Load();
    form->Show();
    runtime::Application::DoEvents();

    std::printf("display backend: %s\n", display::Backend()->Name().c_str());
    ReportMemory();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.TimeOf("BM_BareGrabWindowRegion");
    const double command = reporter.TimeOf("BM_WholeScreenGrabCommand");
    if (bare > 0) std::printf("command / bare copy: %.2f (target at most 1.5)\n", command / bare);

    form->Unload();
    form.reset();
    benchmark::Shutdown();
    return 0;
}
