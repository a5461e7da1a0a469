// One zoom step ("50%") and one stretch release on a grab of 3840 x 2160
// (TARNVEL_BENCH_SIZE=WIDTHxHEIGHT for another), each beside Qt's smooth
// scaling of the same pixels to the same size, in the same run:
//
//   ZoomFiftyCommand          ZoomByPercent(50, grow) on the view's boxes
//   QtSmoothZoomFifty         QImage::scaled(SmoothTransformation), same output
//   StretchReleaseCommand     the end of a corner stretch to 1.25 x 1.1
//   QtSmoothStretch           QImage::scaled to the same output
//   StretchDragStep           one move of a drag: pictureView one pixel wider or narrower
//
// Each also reports, from one separate run, the memory at the peak above
// what it started with, in frames of the grab (peak_frames), and the part of
// it that is not the result it keeps (transient_frames).

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

#include "frame_picture.h"
#include "numbers/numbers.h"
#include "process_memory.h"
#include "runtime/runtime.h"
#include "screen_size.h"
#include "test_desktop_main.h"
#include "view/image_view.h"
#include "view/reset_view.h"
#include "view/stretch_handles.h"
#include "view/zoom.h"
#include "view_form.h"

namespace {

using tarnvel::bench::BenchSize;
using tarnvel::bench::FrameBytes;
using tarnvel::bench::FrameSize;
using tarnvel::bench::ViewForm;

uint32_t PatternPixel(int32_t x, int32_t y) {
    // Smooth areas with fine detail, like a desktop: gradients, text-like noise.
    const uint32_t noise = uint32_t(x * 2654435761u ^ y * 40503u) >> 27;
    return (uint32_t((x / 7 + noise) & 0xFF) << 16) | (uint32_t((y / 5) & 0xFF) << 8) | uint32_t((x + y) & 0xFF);
}

ole::PictureRef FramePicture() {
    const FrameSize size = BenchSize();
    return tarnvel::bench::PictureOfRows(size.width, size.height, [&size](int32_t y, uint32_t* row) {
        for (int32_t x = 0; x < size.width; ++x) row[x] = PatternPixel(x, y);
    });
}

QImage FrameImage() {
    const FrameSize size = BenchSize();
    QImage image(size.width, size.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < size.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < size.width; ++x) row[x] = 0xFF000000u | PatternPixel(x, y);
    }
    return image;
}

// A form holding the frame as a grab leaves it.
std::unique_ptr<ViewForm> FormWithGrab() {
    auto form = std::make_unique<ViewForm>(true);
    form->Show();
    const float twipsPerPixel = runtime::Screen().TwipsPerPixelX();
    form->view.ShowGrab(FramePicture(), {platform::ToInt32(BenchSize().width * twipsPerPixel),
                                         platform::ToInt32(BenchSize().height * twipsPerPixel)});
    runtime::Application::DoEvents();
    return form;
}

// ---- memory: resident pages at the peak of one run ----

struct PeakMemory {
    double peakFrames = -1;
    double transientFrames = -1;
};

// Runs work once; resultBytes is what it keeps when done.
PeakMemory MeasurePeak(const std::function<void()>& work, const std::function<double()>& resultBytes) {
    tarnvel::bench::ResetPeak();
    const long long before = tarnvel::bench::ReadMemory().resident;
    work();
    const long long peak = tarnvel::bench::ReadMemory().peak;
    if (before <= 0 || peak <= 0) return {};
    const double extra = double(peak - before);
    return {extra / FrameBytes(), (extra - resultBytes()) / FrameBytes()};
}

void Report(benchmark::State& state, const PeakMemory& memory) {
    state.counters["peak_frames"] = memory.peakFrames;
    state.counters["transient_frames"] = memory.transientFrames;
}

double SurfaceBytes(const runtime::PictureBox& box) {
    return double(box.ClientWidthPixels()) * box.ClientHeightPixels() * 4;
}

// ---- the zoom step ----

void ZoomFiftyCommand(benchmark::State& state) {
    std::unique_ptr<ViewForm> form = FormWithGrab();
    if (!form->pictureView.Picture()) return state.SkipWithError("no picture of the frame's size");
    for (auto _ : state) {
        state.PauseTiming();
        tarnvel::ResetView(form->view);
        state.ResumeTiming();
        tarnvel::Zoom50(form->view);
        benchmark::DoNotOptimize(form->pictureView.Picture().Handle());
    }
    state.counters["width"] = form->pictureView.ClientWidthPixels();
    state.counters["height"] = form->pictureView.ClientHeightPixels();
    tarnvel::ResetView(form->view);
    // pictureView, its picture and sizeMaster share the result's pixels.
    Report(state, MeasurePeak([&] { tarnvel::Zoom50(form->view); }, [&] { return SurfaceBytes(form->pictureView); }));
    form->Unload();
}

// The zoom's output size: sizeMaster's outer size times 1.5, less pictureView's border.
QSize ZoomFiftySize() {
    const FrameSize size = BenchSize();
    const double twips = runtime::Screen().TwipsPerPixelX();
    const auto outer = [twips](int32_t client) {
        const int32_t rounded = platform::ToInt32(platform::ToSingle((client + 2) * twips * 1.5));
        return runtime::TwipsToPixels(rounded, twips) - 2;
    };
    return {outer(size.width), outer(size.height)};
}

// Qt's smooth scaling of the frame to target, with its peak memory.
void QtSmoothScale(benchmark::State& state, const QSize target) {
    const QImage frame = FrameImage();
    for (auto _ : state) {
        QImage scaled = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
    state.counters["width"] = target.width();
    state.counters["height"] = target.height();
    QImage kept;
    Report(state, MeasurePeak([&] { kept = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); },
                              [&] { return double(kept.sizeInBytes()); }));
}

void QtSmoothZoomFifty(benchmark::State& state) { QtSmoothScale(state, ZoomFiftySize()); }

// ---- the stretch release ----

// The end of a corner drag to 1.25 x the width, 1.1 x the height.
void DragTo(ViewForm& form) {
    const FrameSize size = BenchSize();
    const float twips = runtime::Screen().TwipsPerPixelX();
    form.pictureView.SetWidth(float(size.width * 5 / 4 + 2) * twips);
    form.pictureView.SetHeight(float(size.height * 11 / 10 + 2) * twips);
}

void StretchReleaseCommand(benchmark::State& state) {
    std::unique_ptr<ViewForm> form = FormWithGrab();
    if (!form->pictureView.Picture()) return state.SkipWithError("no picture of the frame's size");
    tarnvel::StretchHandles handles;
    for (auto _ : state) {
        state.PauseTiming();
        tarnvel::ResetView(form->view);
        DragTo(*form);
        handles.Press();
        state.ResumeTiming();
        handles.Release(form->view);
        benchmark::DoNotOptimize(form->pictureView.Picture().Handle());
    }
    state.counters["width"] = form->pictureView.ClientWidthPixels();
    state.counters["height"] = form->pictureView.ClientHeightPixels();
    tarnvel::ResetView(form->view);
    DragTo(*form);
    handles.Press();
    Report(state, MeasurePeak([&] { handles.Release(form->view); }, [&] { return 0.0; }));
    form->Unload();
}

void QtSmoothStretch(benchmark::State& state) {
    const FrameSize size = BenchSize();
    QtSmoothScale(state, QSize(size.width * 5 / 4, size.height * 11 / 10));
}

// A drag step only sets a size, but each new size is a new surface.
void StretchDragStep(benchmark::State& state) {
    std::unique_ptr<ViewForm> form = FormWithGrab();
    if (!form->pictureView.Picture()) return state.SkipWithError("no picture of the frame's size");
    const float twips = runtime::Screen().TwipsPerPixelX();
    const float width = form->pictureView.Width();
    bool wider = true;
    for (auto _ : state) {
        form->pictureView.SetWidth(wider ? width + twips : width);
        wider = !wider;
    }
    form->Unload();
}

BENCHMARK(ZoomFiftyCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QtSmoothZoomFifty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StretchReleaseCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QtSmoothStretch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StretchDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return tarnvel::bench::RunOnTestDesktop(argc, argv, 1024, 768); }
