// On a 3840 x 2160 frame, in one run, each of ours beside its alternative:
// smooth StretchBlt to 1.5x and 0.5x beside QImage::scaled(SmoothTransformation),
// the nearest (mirroring) StretchBlt beside QImage::scaled(FastTransformation)
// and QImage::mirrored, a whole-frame BitBlt beside a plain memcpy.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "gdi/gdi.h"

namespace {

// The GDI and the QImage sources share this size, so both sides of a comparison start from
// 8,294,400 pixels, or 33,177,600 bytes.
constexpr int kWidth = 3840, kHeight = 2160;

// Writes one row of 4-byte pixels in B, G, R, X order, each value wrapped to 8 bits: x = 100, y =
// 10 gives 54, 110, 50, 255. Source and SourceImage both fill their rows here, so the two hold the
// same picture.
void FillPattern(uint8_t* row, int y, int width) {
    for (int x = 0; x < width; ++x) {
        row[x * 4 + 0] = uint8_t(x * 3 + y);
        row[x * 4 + 1] = uint8_t(x ^ y);
        row[x * 4 + 2] = uint8_t(y * 5);
        row[x * 4 + 3] = 0xFF;
    }
}

// A bitmap selected into a device context of its own, ready to be either end of a blit. Both
// handles live as long as the object.
struct Frame {
    gdi::HDC dc;
    gdi::HBITMAP bitmap;
    gdi::HGDIOBJ old;
    Frame(int width, int height) {
        dc = gdi::CreateCompatibleDC(gdi::HDC());
        bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, width, height);
        old = gdi::SelectObject(dc, bitmap);
    }
    // The old object goes back in first, because GDI does not delete a bitmap that is still
    // selected into a context.
    ~Frame() {
        gdi::SelectObject(dc, old);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
};

// Makes and paints the frame on the first call and returns the same one afterwards. The benchmarks
// call it before their loops, so the painting is not timed.
Frame& Source() {
    static Frame frame(kWidth, kHeight);
    static bool painted = false;
    if (!painted) {
        gdi::PixelBuffer pixels;
        gdi::GetBitmapPixels(frame.bitmap, pixels);
        for (int y = 0; y < kHeight; ++y) FillPattern(pixels.Row(y), y, kWidth);
        painted = true;
    }
    return frame;
}

// The QImage twin of Source, filled once by the lambda on the first call.
const QImage& SourceImage() {
    static QImage image = [] {
        QImage made(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) FillPattern(made.scanLine(y), y, kWidth);
        return made;
    }();
    return image;
}

void BM_StretchBltSmooth(benchmark::State& state) {
    // The argument is the target size in percent: 150 gives 5760 x 3240 and 50 gives 1920 x 1080.
    const int width = int(kWidth * state.range(0) / 100), height = int(kHeight * state.range(0) / 100);
    Frame& source = Source();
    Frame dest(width, height);
    for (auto _ : state) {
        gdi::StretchBlt(dest.dc, 0, 0, width, height, source.dc, 0, 0, kWidth, kHeight, gdi::SRCCOPY,
                        gdi::StretchMode::Smooth);
        // Makes the compiler assume the target's pixels are read, so the writes cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StretchBltSmooth)->Arg(150)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StretchBltNearest(benchmark::State& state) {
    const int width = int(kWidth * state.range(0) / 100), height = int(kHeight * state.range(0) / 100);
    Frame& source = Source();
    Frame dest(width, height);
    for (auto _ : state) {
        // The source starts at x = 3840 with a width of -3840, so it is read from right to left
        // and the result is mirrored. At 100 percent this is a mirror without scaling, the match
        // for BM_QImageMirrored.
        gdi::StretchBlt(dest.dc, 0, 0, width, height, source.dc, kWidth, 0, -kWidth, kHeight, gdi::SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StretchBltNearest)->Arg(150)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QImageScaledFast(benchmark::State& state) {
    const int width = int(kWidth * state.range(0) / 100), height = int(kHeight * state.range(0) / 100);
    const QImage& source = SourceImage();
    for (auto _ : state) {
        // Each pass makes a new image, so its allocation and release are timed too, while the
        // StretchBlt runs write into one target made beforehand.
        QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_QImageScaledFast)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QImageMirrored(benchmark::State& state) {
    const QImage& source = SourceImage();
    for (auto _ : state) {
        // True, false mirrors left to right and leaves the rows in order.
        QImage mirrored = source.mirrored(true, false);
        benchmark::DoNotOptimize(mirrored.constBits());
    }
}
BENCHMARK(BM_QImageMirrored)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QImageScaledSmooth(benchmark::State& state) {
    const int width = int(kWidth * state.range(0) / 100), height = int(kHeight * state.range(0) / 100);
    const QImage& source = SourceImage();
    for (auto _ : state) {
        QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
// The same percentages as BM_StretchBltSmooth, so the results pair up.
BENCHMARK(BM_QImageScaledSmooth)->Arg(150)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BitBltFrame(benchmark::State& state) {
    Frame& source = Source();
    Frame dest(kWidth, kHeight);
    for (auto _ : state) {
        gdi::BitBlt(dest.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, gdi::SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BitBltFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyFrame(benchmark::State& state) {
    // Both vectors are filled on construction, so their memory has been touched before the timing
    // starts.
    std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 1), to(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DuplicateBitmap(benchmark::State& state) {
    Frame& source = Source();
    for (auto _ : state) {
        const gdi::HBITMAP copy = gdi::DuplicateBitmap(source.bitmap);
        // Deleting inside the loop makes the time cover a copy and its release, and keeps bitmaps
        // from piling up over the passes.
        gdi::DeleteObject(copy);
    }
}
BENCHMARK(BM_DuplicateBitmap)->Unit(benchmark::kMicrosecond);

}  // namespace
