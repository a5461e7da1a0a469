// A screen-sized grab saved as PNG: our writer (the Save As path, fsync and
// all) beside Qt's PNG writer at its default settings, in one run, with the
// time and size ratios. Targets: time <= 0.5, size <= 1.1.
//
//   png_bench [--screen=3840x2160] [benchmark options]

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/test_desktop.h"
#include "frame_picture.h"
#include "offscreen_main.h"
#include "ratio_reporter.h"
#include "save/dib_section.h"
#include "save/save_png.h"
#include "screen_pixels.h"

namespace {

// Times two PNG writers on the same drawn screen and compares the sizes of the files they leave
// behind. main draws the image, turns it into a picture and copies that into a DIB section, so
// SavePng starts from the DIB and Qt from the QImage, with the conversion outside both times. The
// benchmark functions take no scene argument and reach it through one global pointer, so it must
// be filled before the benchmarks run. The output files have to survive until the size ratio is
// worked out; only then is the folder removed.
struct Scene : tarnvel::bench::ScreenGrab {
    tarnvel::DibSection dib;
    std::string folder;
};
Scene* scene = nullptr;

// Decimal megabytes: 2,500,000 bytes give 2.5. A file that can't be read counts as 0 instead of
// throwing, and main relies on that to leave out the size ratio.
double FileMegabytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<double>(size) / 1e6;
}

void SavePngOurs(benchmark::State& state) {
    const std::string path = scene->folder + "/ours.png";
    for (auto _ : state) tarnvel::SavePng(scene->dib, path);
    state.counters["file_MB"] = FileMegabytes(path);
}

void QtPngDefault(benchmark::State& state) {
    const std::string path = scene->folder + "/qt.png";
    for (auto _ : state)
        if (!scene->image.save(QString::fromStdString(path), "png")) state.SkipWithError("QImage::save");
    state.counters["file_MB"] = FileMegabytes(path);
}

}  // namespace

int main(int argc, char** argv) {
    const tarnvel::bench::OffscreenMain start(argc, argv);
    Scene state;
    scene = &state;
    state.size = start.Size();
    state.image = tarnvel::bench::DrawScreen(state.size.width, state.size.height);
    display::InstallTestDesktop(64, 64);
    state.picture = tarnvel::bench::PictureOf(state.image);
    state.dib.CreateFromPicture(state.picture);
    if (!state.dib.Bits()) {
        std::fprintf(stderr, "no DIB section of %dx%d\n", state.size.width, state.size.height);
        return 1;
    }
    const char* base = std::getenv("TMPDIR");
    // mkdtemp writes the unique name over the six X's in place, so it needs this writable string,
    // and folder holds the real path only after the call. An empty TMPDIR is treated like an unset
    // one.
    std::string folder = std::string(base && *base ? base : "/tmp") + "/tarnvel-png-bench-XXXXXX";
    if (!mkdtemp(folder.data())) return 1;
    state.folder = folder;

    // Wall-clock time is what counts here, because waiting for the disk uses hardly any CPU time.
    const auto add = [](const char* name, void (*function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    };
    add("SavePng", SavePngOurs);
    add("QImage_save_png", QtPngDefault);

    tarnvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The sizes come from the last save of each writer. 5.5 MB beside 5.0 MB prints 1.10; without
    // a qt.png the divisor would be 0, hence the test below.
    const double ours = FileMegabytes(folder + "/ours.png"), theirs = FileMegabytes(folder + "/qt.png");
    std::printf("\nRatios at %dx%d (below 1 is better):\n", state.size.width, state.size.height);
    reporter.Ratio("SavePng / QImage::save png, time (target <= 0.5)", "SavePng", "QImage_save_png");
    if (theirs > 0) std::printf("  %-52s %6.2f\n", "SavePng / QImage::save png, size (target <= 1.1)", ours / theirs);
    std::filesystem::remove_all(state.folder);
    return 0;
}
