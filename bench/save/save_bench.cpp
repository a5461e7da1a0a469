// Saving a screen-sized grab: our JPEG writer and BMP writer beside Qt's JPEG
// writer and a plain write of the same bytes, in one run, with the ratios.
//
//   save_bench [--screen=3840x2160] [benchmark options]
//   save_bench --screen=WxH --dump-ppm=PATH    the same pixels as a PPM (for compare.sh)

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/test_desktop.h"
#include "frame_picture.h"
#include "ijl/ijl.h"
#include "ole/picture.h"
#include "ratio_reporter.h"
#include "runtime/bmp/save_picture.h"
#include "save/dib_section.h"
#include "save/save_jpeg.h"
#include "screen_pixels.h"

namespace {

using tarnvel::bench::PictureOf;
using tarnvel::bench::RatioReporter;

// Times several ways of writing one drawn screen to disk, as JPEG, as BMP and as raw bytes, and
// prints how they compare. main builds the image, the picture and the DIB section once, and the
// benchmark functions read them through a global pointer, so all of it must be in place before the
// run. Each writer has its own file name in a temporary folder that is deleted at the end. With a
// PPM path given, main only writes out the pixels and leaves before any of that is set up.
struct Scene : tarnvel::bench::ScreenGrab {
    tarnvel::DibSection dib;
    std::string folder;
    std::size_t bmpBytes = 0;
};
Scene* scene = nullptr;

// Gives 0 for a file that is missing or can't be read, so a failed save shows up as a file_MB of 0
// and not as an exception.
std::size_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

void SaveJpegQuality90(benchmark::State& state) {
    const std::string path = scene->folder + "/ours.jpg";
    for (auto _ : state) tarnvel::SaveJpeg(scene->dib, path, 90);
    state.counters["file_MB"] = FileSize(path) / 1e6;
}

// The library call alone, at either chroma sampling: what the file handling costs, and what 4:2:0 would save.
void IjlWrite(benchmark::State& state, ijl::IJL_JPGSUBSAMPLING sampling) {
    const std::string path = scene->folder + (sampling == ijl::IJL_444 ? "/ijl444.jpg" : "/ijl420.jpg");
    for (auto _ : state) {
        // Each pass creates the file afresh instead of overwriting the last one; the removal is
        // part of the measured time.
        std::filesystem::remove(path);
        ijl::JPEG_CORE_PROPERTIES record{};
        ijl::ijlInit(&record);
        record.DIBBytes = scene->dib.Bits();
        record.DIBWidth = scene->dib.Width();
        // The negative height tells the library that the rows are stored bottom up. JPGHeight
        // below stays positive, as it is only the size of the result.
        record.DIBHeight = -scene->dib.Height();
        // The filler bytes after the pixels of a row, at 3 bytes a pixel: 1366 pixels take 4098
        // bytes, so a row of 4100 has 2 to skip, while 3840 pixels take 11520 and a row of that
        // length has none.
        record.DIBPadBytes = scene->dib.BytesPerRow() - 3 * scene->dib.Width();
        record.JPGFile = path.c_str();
        record.JPGWidth = scene->dib.Width();
        record.JPGHeight = scene->dib.Height();
        record.JPGSubSampling = sampling;
        record.jquality = 90;
        // An error only marks the run as failed and doesn't leave the loop body, so ijlFree still
        // pairs with the ijlInit above.
        if (ijl::ijlWrite(&record, ijl::IJL_JFILE_WRITEWHOLEIMAGE) != ijl::IJL_OK) state.SkipWithError("ijlWrite");
        ijl::ijlFree(&record);
    }
    state.counters["file_MB"] = FileSize(path) / 1e6;
}

void QtJpegQuality90(benchmark::State& state) {
    const std::string path = scene->folder + "/qt.jpg";
    for (auto _ : state)
        if (!scene->image.save(QString::fromStdString(path), "JPG", 90)) state.SkipWithError("QImage::save");
    state.counters["file_MB"] = FileSize(path) / 1e6;
}

// The step from picture to DIB section, which the JPEG benchmarks don't include because main does
// it once for them. A new section each pass keeps its allocation and release in the time.
void FillDibSection(benchmark::State& state) {
    for (auto _ : state) {
        tarnvel::DibSection dib;
        dib.CreateFromPicture(scene->picture);
        benchmark::DoNotOptimize(dib.Bits());
    }
}

// This starts from the picture, not from the ready DIB section, so any conversion SavePicture
// needs is part of its time.
void SaveBmp(benchmark::State& state) {
    const std::string path = scene->folder + "/ours.bmp";
    for (auto _ : state) runtime::SavePicture(scene->picture, path);
    state.counters["file_MB"] = FileSize(path) / 1e6;
}

// The same number of bytes in one write; with fsync it is as durable as our files.
void PlainWrite(benchmark::State& state, bool sync) {
    const std::string path = scene->folder + "/plain.bin";
    // Built before the loop, so that filling the buffer isn't timed.
    const std::vector<char> bytes(scene->bmpBytes, 'x');
    for (auto _ : state) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t done = 0;
        // write may take fewer bytes than asked for. If 600 of 1000 are taken, the next call
        // starts at offset 600 with the remaining 400.
        while (done < bytes.size()) {
            const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        if (sync) fsync(descriptor);
        close(descriptor);
    }
}

// The names looked up here must match those registered in main letter for letter, so rename them
// in both places.
void PrintRatios(const RatioReporter& reporter, const Scene& state) {
    std::printf("\nRatios at %dx%d (real time; below 1 is faster):\n", state.size.width, state.size.height);
    reporter.Ratio("SaveJpeg 4:4:4 / QImage::save JPG 90", "SaveJpeg_444_q90", "QImage_save_JPG_q90");
    reporter.Ratio("SaveJpeg 4:4:4 / ijlWrite 4:4:4 (file handling)", "SaveJpeg_444_q90", "ijlWrite_444_q90");
    reporter.Ratio("ijlWrite 4:4:4 / ijlWrite 4:2:0", "ijlWrite_444_q90", "ijlWrite_420_q90");
    reporter.Ratio("SavePicture BMP / plain write, both fsync (target <= 2)", "SavePicture_BMP", "plain_write_fsync");
    reporter.Ratio("SavePicture BMP / plain write without fsync", "SavePicture_BMP", "plain_write_no_fsync");
}

// Writes a binary PPM: a short text header, then red, green and blue bytes from the top row down,
// without padding. The cast to QRgb needs an image with 32 bits a pixel; a pixel 0xFF102030
// becomes the bytes 10 20 30, its alpha dropped.
bool WritePpm(const QImage& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width(), image.height());
    std::vector<unsigned char> row(3 * image.width());
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[3 * x] = qRed(pixels[x]), row[3 * x + 1] = qGreen(pixels[x]), row[3 * x + 2] = qBlue(pixels[x]);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while it is being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Scene state;
    scene = &state;
    std::string dumpPpm;
    bool console = true;
    std::vector<char*> rest;
    // Sorts out this program's own options and passes on the rest. It starts at 0 because the
    // benchmark library expects the program name first. The format option is only looked at, not
    // taken out, since the library needs it too.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) console = std::strcmp(argv[i] + 19, "console") == 0;
        if (tarnvel::bench::ParseScreenArgument(argv[i], state.size)) continue;
        if (std::strncmp(argv[i], "--dump-ppm=", 11) == 0) {
            dumpPpm = argv[i] + 11;
            continue;
        }
        rest.push_back(argv[i]);
    }
    state.image = tarnvel::bench::DrawScreen(state.size.width, state.size.height);
    if (!dumpPpm.empty()) return WritePpm(state.image, dumpPpm) ? 0 : 1;

    display::InstallTestDesktop(64, 64);
    state.picture = PictureOf(state.image);
    state.dib.CreateFromPicture(state.picture);
    if (!state.dib.Bits()) {
        std::fprintf(stderr, "no DIB section of %dx%d\n", state.size.width, state.size.height);
        return 1;
    }
    // The size of a 24-bit BMP: 54 bytes of headers plus the rows. A 3840x2160 screen with rows of
    // 11520 bytes gives 24,883,254. The cast makes the product a size_t, so a large screen can't
    // overflow an int.
    state.bmpBytes = 54 + std::size_t(state.dib.BytesPerRow()) * state.size.height;
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/tarnvel-bench-XXXXXX";
    if (!mkdtemp(folder.data())) return 1;
    state.folder = folder;

    // The auto parameter takes plain functions as well as the lambdas below, which fix the extra
    // argument of IjlWrite and PlainWrite.
    const auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    };
    add("SaveJpeg_444_q90", SaveJpegQuality90);
    add("ijlWrite_444_q90", [](benchmark::State& s) { IjlWrite(s, ijl::IJL_444); });
    add("ijlWrite_420_q90", [](benchmark::State& s) { IjlWrite(s, ijl::IJL_420); });
    add("QImage_save_JPG_q90", QtJpegQuality90);
    add("cDIBSection_CreateFromPicture", FillDibSection);
    add("SavePicture_BMP", SaveBmp);
    add("plain_write_fsync", [](benchmark::State& s) { PlainWrite(s, true); });
    add("plain_write_no_fsync", [](benchmark::State& s) { PlainWrite(s, false); });

    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    RatioReporter reporter;
    // A reporter passed in here replaces the one the library would choose from the format option,
    // so it is used for console output only. The ratio lines would also spoil output meant for a
    // program to read.
    if (console) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintRatios(reporter, state);
    } else {
        benchmark::RunSpecifiedBenchmarks();  // another format asked for (compare.sh reads CSV): no ratios
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(state.folder);
    return 0;
}
