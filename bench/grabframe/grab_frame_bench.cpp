// From the "Grab" click to the stamped view, for a frame whose marked area is
// 1600 x 1200 pixels, beside a plain GrabWindowRegion of the same rectangle
// with no see-through window over it, and the same copy with the frame over
// it (the display layer takes the frame out of the picture and waits for what
// was under it to be repainted). Runs on the X server named by DISPLAY; the
// screen must be at least 1650 x 1300 (compare.sh starts one).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "grabframe/grab_frame_host.h"
#include "numbers/numbers.h"
#include "runtime/application.h"
#include "runtime/screen.h"
#include "shell/main_window.h"

namespace {

constexpr int32_t kAreaWidth = 1600;
constexpr int32_t kAreaHeight = 1200;

struct Session {
    std::unique_ptr<tarnvel::MainWindow> main;
    std::unique_ptr<tarnvel::GrabFrameHost> host;
    tarnvel::GrabFrame* frame = nullptr;
    int32_t left = 0, top = 0;  // the rectangle the frame grabs, pixels
};

Session* session = nullptr;

void PumpEvents() {
    for (int round = 0; round < 5; ++round) display::RunPaintPump();
}

void ClickToStampedView(benchmark::State& state) {
    for (auto _ : state) {
        session->frame->grabButton.OnClick();
        benchmark::DoNotOptimize(session->main->originalGrab.Picture().Handle());
    }
    const int32_t width = platform::ToInt32(session->frame->markedRectangle.Width() / runtime::Screen().TwipsPerPixelX());
    const int32_t height = platform::ToInt32(session->frame->markedRectangle.Height() / runtime::Screen().TwipsPerPixelY());
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + ", frame over it");
}

void CopyUnderTheFrame(benchmark::State& state) {
    for (auto _ : state) {
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, session->left,
                                                            session->top, kAreaWidth, kAreaHeight);
        benchmark::DoNotOptimize(picture.Handle());
    }
    state.SetLabel("GrabWindowRegion, frame over it");
}

void PlainCopy(benchmark::State& state) {
    session->frame->Hide();
    PumpEvents();
    for (auto _ : state) {
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, session->left,
                                                            session->top, kAreaWidth, kAreaHeight);
        benchmark::DoNotOptimize(picture.Handle());
    }
    session->frame->Show();
    PumpEvents();
    state.SetLabel("GrabWindowRegion, nothing over it");
}

}  // namespace

int main(int argc, char** argv) {
    if (display::Backend() == nullptr) {
        std::fprintf(stderr, "grab_frame_bench: %s\n", display::BackendError().c_str());
        return 1;
    }
    runtime::Application application(argc, argv);
    Session state;
    state.main = std::make_unique<tarnvel::MainWindow>();
    state.host = std::make_unique<tarnvel::GrabFrameHost>(
        tarnvel::GrabFrameTarget{*state.main, state.main->View(), state.main->GrabFrameOpen});
    state.main->Load();
    state.main->Show();
    state.host->ShowGrabFrame();
    state.frame = state.host->Frame();
    const float twipsX = runtime::Screen().TwipsPerPixelX(), twipsY = runtime::Screen().TwipsPerPixelY();
    state.frame->Move(0, 0, kAreaWidth * twipsX + static_cast<float>(state.frame->FrameExtraWidth),
                      kAreaHeight * twipsY + static_cast<float>(state.frame->FrameExtraHeight));
    PumpEvents();
    // The marked rectangle: markedRectangle's place inside the client area, where the display has it.
    display::RECT client;
    display::GetClientScreenRect(state.frame->hWnd(), &client);
    state.left = client.left + platform::ToInt32(state.frame->markedRectangle.Left()) / platform::ToInt32(twipsX);
    state.top = client.top + platform::ToInt32(state.frame->markedRectangle.Top()) / platform::ToInt32(twipsY);
    session = &state;

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GrabClickToStampedView", ClickToStampedView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GrabWindowRegionUnderTheFrame", CopyUnderTheFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GrabWindowRegionPlain", PlainCopy)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    state.main->Unload();
    state.host.reset();
    state.main.reset();
    return 0;
}
