// A quarter turn and a mirror of one frame (3840 x 2160 unless
// TARNVEL_BENCH_SIZE=WIDTHxHEIGHT), beside a plain memcpy of the same frame:
//
//   FrameMemcpy             the floor: one copy of the frame
//   TurnQuarterKernel       the tiled turn of the pixels alone
//   TurnNaive               the same turn, row after row without tiles
//   RotateViewCommand       the whole command on the view's boxes
//   FlipHorizontalCommand   the whole mirror command on the view's boxes
//
// TARNVEL_BENCH_FRAME names a raw B,G,R,X file of that size to use as the
// frame (compare.sh hands ImageMagick the same file).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/mirror_flip.h"
#include "effects/quarter_turn.h"
#include "effects/rotate_view.h"
#include "frame_picture.h"
#include "runtime/runtime.h"
#include "screen_size.h"
#include "test_desktop_main.h"
#include "view/image_view.h"
#include "view_form.h"

namespace {

using tarnvel::bench::BenchSize;
using tarnvel::bench::FrameSize;
using tarnvel::bench::ViewForm;

// The frame's pixels: the file named by TARNVEL_BENCH_FRAME, or a pattern.
const std::vector<uint32_t>& FramePixels() {
    static const std::vector<uint32_t> pixels = [] {
        const FrameSize size = BenchSize();
        std::vector<uint32_t> frame(static_cast<size_t>(size.width) * size.height);
        if (const char* path = std::getenv("TARNVEL_BENCH_FRAME")) {
            std::ifstream file(path, std::ios::binary);
            file.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size() * 4));
            if (file) return frame;
            std::fprintf(stderr, "effects_bench: %s is not a %dx%d B,G,R,X frame; using a pattern\n", path,
                         size.width, size.height);
        }
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
        return frame;
    }();
    return pixels;
}

gdi::PixelBuffer BufferOver(std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    gdi::PixelBuffer buffer;
    buffer.firstRow = reinterpret_cast<uint8_t*>(pixels.data());
    buffer.stride = std::ptrdiff_t(width) * 4;
    buffer.width = width;
    buffer.height = height;
    return buffer;
}

void FrameMemcpy(benchmark::State& state) {
    const std::vector<uint32_t>& source = FramePixels();
    std::vector<uint32_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * 4));
}

void TurnQuarterKernel(benchmark::State& state) {
    const FrameSize size = BenchSize();
    std::vector<uint32_t> source = FramePixels();
    std::vector<uint32_t> target(source.size());
    const gdi::PixelBuffer from = BufferOver(source, size.width, size.height);
    const gdi::PixelBuffer to = BufferOver(target, size.height, size.width);
    for (auto _ : state) {
        tarnvel::TurnQuarter(from, to, tarnvel::QuarterTurn::Clockwise);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * 4));
}

// The turn as a plain double loop over the result, to show what the tiles buy.
void TurnNaive(benchmark::State& state) {
    const FrameSize size = BenchSize();
    const std::vector<uint32_t>& source = FramePixels();
    std::vector<uint32_t> target(source.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < size.width; ++y) {
            uint32_t* row = target.data() + size_t(y) * size.height;
            for (int32_t x = 0; x < size.height; ++x) row[x] = source[size_t(size.height - 1 - x) * size.width + y];
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * 4));
}

ole::PictureRef FramePicture() {
    const FrameSize size = BenchSize();
    const std::vector<uint32_t>& frame = FramePixels();
    return tarnvel::bench::PictureOfRows(size.width, size.height, [&](int32_t y, uint32_t* row) {
        std::memcpy(row, frame.data() + size_t(y) * size.width, size_t(size.width) * 4);
    });
}

// A form holding the frame as a grab leaves it.
std::unique_ptr<ViewForm> FormWithGrab() {
    auto form = std::make_unique<ViewForm>(false);
    form->Show();
    form->LoadGrab(FramePicture());
    runtime::Application::DoEvents();
    return form;
}

template <void (*Command)(tarnvel::ImageView&)>
void ViewCommand(benchmark::State& state) {
    std::unique_ptr<ViewForm> form = FormWithGrab();
    if (!form->pictureView.Picture()) {
        state.SkipWithError("no picture of the frame's size");
        return;
    }
    for (auto _ : state) {
        Command(form->view);
        benchmark::DoNotOptimize(form->pictureView.Picture().Handle());
    }
    const FrameSize size = BenchSize();
    state.SetBytesProcessed(int64_t(state.iterations()) * size.width * size.height * 4);
    form->Unload();
}

void RotateViewCommand(benchmark::State& state) { ViewCommand<tarnvel::RotateClockwise>(state); }
void FlipHorizontalCommand(benchmark::State& state) { ViewCommand<tarnvel::FlipHorizontal>(state); }

BENCHMARK(FrameMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnQuarterKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnNaive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RotateViewCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FlipHorizontalCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return tarnvel::bench::RunOnTestDesktop(argc, argv, 1024, 768); }
