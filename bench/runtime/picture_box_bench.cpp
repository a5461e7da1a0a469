// Picture boxes at screen sizes: assigning a grab, taking Image three times
// (what every grab ends with) and repainting, against what a plain toolkit
// program would do instead: deep copies, and a format conversion per paint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <set>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/application.h"
#include "runtime/form.h"
#include "runtime/picture_box.h"

namespace {

struct Size {
    int32_t width, height;
};
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};

ole::PictureRef Grab(Size size) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, size.width, size.height);
    gdi::PixelBuffer pixels;
    gdi::GetBitmapPixels(bitmap, pixels);
    for (int32_t y = 0; y < size.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels.Row(y));
        for (int32_t x = 0; x < size.width; ++x) row[x] = uint32_t(x * 2654435761u ^ y);
    }
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof description;
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    void* created = nullptr;
    ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &created);
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(created));
}

class ViewForm : public runtime::Form {
public:
    ViewForm() : Form("ViewForm") {
        SetClientSize(1024 * 15, 768 * 15);
        for (runtime::PictureBox* box : {&pic1, &pb, &pSize}) {
            box->SetAutoRedraw(true);
            box->SetAutoSize(true);
            box->SetBackColor(0x00FFFFFF);
        }
        pb.SetVisible(false);
        pSize.SetVisible(false);
    }
    runtime::PictureBox& pic1 = Add<runtime::PictureBox>("pic1");
    runtime::PictureBox& pb = Add<runtime::PictureBox>("pb");
    runtime::PictureBox& pSize = Add<runtime::PictureBox>("pSize");
};

int DistinctFrames(ViewForm& form) {
    std::set<const uint8_t*> frames;
    for (runtime::PictureBox* box : {&form.pic1, &form.pb, &form.pSize}) {
        gdi::PixelBuffer pixels;
        if (gdi::GetBitmapPixelsForReading(gdi::GetSelectedBitmap(box->hDC()), pixels)) frames.insert(pixels.firstRow);
    }
    return static_cast<int>(frames.size());
}

// The end of every grab: the grab into the view, then the view's Image into all three.
void BM_GrabIntoThreeBoxes(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const ole::PictureRef grab = Grab(size);
    ViewForm form;
    for (auto _ : state) {
        form.pic1.SetPicture(grab);
        form.pic1.SetPicture(form.pic1.Image());
        form.pb.SetPicture(form.pic1.Image());
        form.pSize.SetPicture(form.pic1.Image());
    }
    state.counters["frames_held"] = DistinctFrames(form);
}

// The same with a copy each time, as a toolkit program keeping QImages would.
void BM_GrabIntoThreeCopies(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const QImage grab(size.width, size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        QImage shown = grab.copy();
        QImage kept = shown.copy();
        QImage master = shown.copy();
        QImage again = shown.copy();
        benchmark::DoNotOptimize(kept.constBits());
        benchmark::DoNotOptimize(master.constBits());
        benchmark::DoNotOptimize(again.constBits());
    }
    state.counters["frames_held"] = 4;
}

// A whole repaint of the view from its surface.
void BM_RepaintView(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    ViewForm form;
    form.SetClientSize(size.width * 15.0f, size.height * 15.0f);
    form.pic1.SetBorderStyle(0);
    form.pic1.SetPicture(Grab(size));
    form.Show();
    QApplication::processEvents();
    for (auto _ : state) form.pic1.Refresh();
}

// The same window repainting a widget that converts its pixels each time
// (a surface kept in another format than the painter's, e.g. 24-bit).
class ImageWidget : public QWidget {
public:
    ImageWidget(Size size, QImage::Format format, bool convert)
        : surface_(size.width, size.height, format), convert_(convert) {
        surface_.fill(Qt::white);
        resize(size.width, size.height);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (convert_) {
            painter.drawImage(0, 0, surface_.convertToFormat(QImage::Format_RGB32));
        } else {
            painter.drawImage(0, 0, surface_);
        }
    }

private:
    QImage surface_;
    bool convert_;
};

void Repaint(benchmark::State& state, QImage::Format format, bool convert) {
    const Size size = kSizes[state.range(0)];
    ImageWidget widget(size, format, convert);
    widget.show();
    QApplication::processEvents();
    for (auto _ : state) widget.repaint();
}

void BM_RepaintConvertingEachTime(benchmark::State& state) { Repaint(state, QImage::Format_RGB888, true); }

// The toolkit's own best case: a widget painting a QImage it keeps in the painter's format.
void BM_RepaintPlainWidget(benchmark::State& state) { Repaint(state, QImage::Format_RGB32, false); }

BENCHMARK(BM_GrabIntoThreeBoxes)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabIntoThreeCopies)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintView)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintConvertingEachTime)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPlainWidget)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    runtime::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
