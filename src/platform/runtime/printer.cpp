#include "runtime/printer.h"

#include <QCoreApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "numbers/runtime_error.h"
#include "runtime/app.h"
#include "runtime/detail/qt_support.h"
#include "runtime/units.h"
#include "runtime/print_job/print_job_outcome.h"

namespace runtime {

namespace {

platform::RuntimeError InvalidPicture() { return {ErrorInvalidPicture, "Tarnvel", "Invalid picture"}; }
platform::RuntimeError PrinterError() { return {ErrorPrinter, "Tarnvel", "Printer error"}; }
platform::RuntimeError NoPrinterInformation() {
    return platform::RuntimeError{
        ErrorNoPrinterInformation, "Tarnvel",
        "Problem getting printer information from the system. Make sure the printer is set up correctly."}
        .WithCause("There is no default printer.");
}

QImage::Format ImageFormatOf(gdi::PixelFormat format) {
    switch (format) {
        case gdi::PixelFormat::Indexed8: return QImage::Format_Indexed8;
        case gdi::PixelFormat::Bgr24: return QImage::Format_BGR888;
        case gdi::PixelFormat::Bgrx32: break;
    }
    return QImage::Format_RGB32;  // B,G,R,X bytes on a little-endian machine
}

// The picture's pixels as an image. Top-down true-colour memory is shared,
// not copied (a grab can be large): use the image before the bitmap changes.
QImage PictureImage(const ole::PictureRef& picture) {
    gdi::PixelBuffer pixels;
    if (!picture || !picture.Handle() || !gdi::GetBitmapPixelsForReading(picture.Handle(), pixels)) return {};
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.firstRow) return {};
    const QImage::Format format = ImageFormatOf(pixels.format);
    if (pixels.format == gdi::PixelFormat::Bgrx32 && pixels.stride > 0) {
        return QImage(static_cast<const uchar*>(pixels.firstRow), pixels.width, pixels.height,
                      static_cast<qsizetype>(pixels.stride), format);
    }
    QImage copy(pixels.width, pixels.height, format);
    if (copy.isNull()) return {};
    const size_t rowBytes = static_cast<size_t>(pixels.width) * gdi::BytesPerPixel(pixels.format);
    for (int32_t y = 0; y < pixels.height; ++y) std::memcpy(copy.scanLine(y), pixels.Row(y), rowBytes);
    if (pixels.format == gdi::PixelFormat::Indexed8) {
        QList<QRgb> colours(256);
        for (int i = 0; i < 256; ++i) {
            const gdi::PALETTEENTRY entry = pixels.colours ? pixels.colours[i] : gdi::PALETTEENTRY{};
            colours[i] = qRgb(entry.peRed, entry.peGreen, entry.peBlue);
        }
        copy.setColorTable(colours);
    }
    return copy;
}

QPageLayout::Orientation PageOrientationOf(int16_t orientation) {
    return orientation == PrinterLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

class DefaultPrinter final : public PrinterObject {
public:
    ~DefaultPrinter() override { HandOnOpenJob(); }

    int16_t Orientation() const override { return orientation_; }

    void SetOrientation(int16_t orientation) override {
        if (orientation != PrinterPortrait && orientation != PrinterLandscape) {
            throw platform::RuntimeError::InvalidPropertyValue();
        }
        if (device_ && !device_->setPageOrientation(PageOrientationOf(orientation))) throw PrinterError();
        orientation_ = orientation;
    }

    int16_t ScaleMode() const override { return scaleMode_; }

    void SetScaleMode(int16_t scaleMode) override {
        try {
            TwipsPerUnit(scaleMode, 1.0);
        } catch (const platform::RuntimeError&) {
            throw platform::RuntimeError::InvalidPropertyValue();
        }
        scaleMode_ = scaleMode;
    }

    float ScaleWidth() override { return static_cast<float>(PrintableDots().width() / DotsPerUnit(scaleMode_)); }
    float ScaleHeight() override { return static_cast<float>(PrintableDots().height() / DotsPerUnit(scaleMode_)); }

    // Printer dots are square here, so both directions convert alike.
    float ScaleX(float width, int16_t fromScale, int16_t toScale) override {
        return ConvertScale(width, fromScale, toScale, TwipsPerDot());
    }
    float ScaleY(float height, int16_t fromScale, int16_t toScale) override {
        return ConvertScale(height, fromScale, toScale, TwipsPerDot());
    }

    void PaintPicture(const ole::PictureRef& picture, float x, float y) override { Paint(picture, x, y, {}); }
    void PaintPicture(const ole::PictureRef& picture, float x, float y, float width, float height) override {
        Paint(picture, x, y, QSizeF(width, height));
    }

    void EndDoc() override {
        if (!job_) {
            device_.reset();  // the next job finds the default printer of its time
            return;
        }
        const bool ended = job_->end();
        job_.reset();
        const bool failed = !ended || device_->printerState() == QPrinter::Error;
        const std::string title = device_->docName().toStdString();
        device_.reset();
        std::unique_ptr<detail::PrintJobWatch> watch = std::move(watch_);
        if (failed) throw PrinterError();
        // Handed on is not taken: the print system may have refused the job.
        if (watch) {
            if (const std::optional<std::string> cause = watch->FailureOfTheJobTitled(title))
                throw PrinterError().WithCause(*cause);
        }
    }

private:
    QPrinter& Device() {
        if (device_) return *device_;
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) throw NoPrinterInformation();
        auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!device->isValid() || device->resolution() <= 0) throw PrinterError();
        device->setFullPage(false);
        // The printable area is all the printer can reach, not the toolkit's default margins.
        const QPageLayout layout = device->pageLayout();
        device->setPageMargins(layout.minimumMargins(), layout.units());
        device->setColorMode(QPrinter::Color);
        device->setDocName(detail::ToQString(App().Title()));
        if (!device->setPageOrientation(PageOrientationOf(orientation_))) throw PrinterError();
        device_ = std::move(device);
        return *device_;
    }

    double TwipsPerDot() { return 1440.0 / Device().resolution(); }

    // Printer dots in one unit of the scale mode.
    double DotsPerUnit(int16_t scaleMode) {
        const double twipsPerDot = TwipsPerDot();
        return TwipsPerUnit(scaleMode, twipsPerDot) / twipsPerDot;
    }

    QSize PrintableDots() {
        QPrinter& device = Device();
        const QSize dots = device.pageLayout().paintRectPixels(device.resolution()).size();
        if (dots.width() <= 0 || dots.height() <= 0) throw PrinterError();
        return dots;
    }

    QPainter& Job() {
        if (job_) return *job_;
        QPrinter& device = Device();
        auto watch = std::make_unique<detail::PrintJobWatch>(device.printerName().toStdString());
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(&device)) {
            device_.reset();
            throw PrinterError();
        }
        job_ = std::move(painter);
        watch_ = std::move(watch);
        return *job_;
    }

    void Paint(const ole::PictureRef& picture, float x, float y, std::optional<QSizeF> size) {
        if (!picture || !picture.Handle() || picture->Width() <= 0 || picture->Height() <= 0) throw InvalidPicture();
        if (size && (!std::isfinite(size->width()) || !std::isfinite(size->height()) || size->width() < 0 ||
                     size->height() < 0)) {
            throw platform::RuntimeError::InvalidProcedureCall();
        }
        if (!std::isfinite(x) || !std::isfinite(y)) throw platform::RuntimeError::InvalidProcedureCall();
        const QImage image = PictureImage(picture);
        if (image.isNull()) throw InvalidPicture();

        const double perUnit = DotsPerUnit(scaleMode_);
        const double perHimetric = DotsPerUnit(ScaleHimetric);
        const QRectF target(x * perUnit, y * perUnit,
                            size ? size->width() * perUnit : picture->Width() * perHimetric,
                            size ? size->height() * perUnit : picture->Height() * perHimetric);
        const QRectF page(QPointF(0, 0), QSizeF(PrintableDots()));
        const QRectF shown = target.intersected(page);
        if (shown.isEmpty()) {
            Job();  // a page, as the printer would give one, but nothing on it
            return;
        }

        // Only the source pixels that reach the page go into the job: a grab far
        // larger than the page is cut at the page's edge, never scaled to it.
        const double dotsPerPixelX = target.width() / image.width();
        const double dotsPerPixelY = target.height() / image.height();
        const auto column = [&](double dots) { return (dots - target.left()) / dotsPerPixelX; };
        const auto row = [&](double dots) { return (dots - target.top()) / dotsPerPixelY; };
        const int left = std::clamp(static_cast<int>(std::floor(column(shown.left()))), 0, image.width() - 1);
        const int top = std::clamp(static_cast<int>(std::floor(row(shown.top()))), 0, image.height() - 1);
        const int right = std::clamp(static_cast<int>(std::ceil(column(shown.right()))), left + 1, image.width());
        const int bottom = std::clamp(static_cast<int>(std::ceil(row(shown.bottom()))), top + 1, image.height());
        const QRect source(left, top, right - left, bottom - top);
        const QRectF placed(target.left() + left * dotsPerPixelX, target.top() + top * dotsPerPixelY,
                            source.width() * dotsPerPixelX, source.height() * dotsPerPixelY);

        QPainter& painter = Job();
        painter.save();
        painter.setClipRect(page);
        // Each screen pixel stays a sharp block of dots.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // and keeps its exact colour: no lossy compression of a screen grab's text and edges.
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.drawImage(placed, image, source);
        painter.restore();
    }

    // A job still open when the Printer goes (at the program's end) is printed, as
    // the print system would; nothing can be reported any more.
    void HandOnOpenJob() {
        if (job_) job_->end();
        job_.reset();
        device_.reset();
        watch_.reset();
    }

    int16_t orientation_ = PrinterPortrait;
    int16_t scaleMode_ = ScaleTwips;
    std::unique_ptr<QPrinter> device_;
    std::unique_ptr<QPainter> job_;
    std::unique_ptr<detail::PrintJobWatch> watch_;  // the queue as it was when the job began
};

std::unique_ptr<DefaultPrinter>& PrinterSlot() {
    static std::unique_ptr<DefaultPrinter> printer;
    return printer;
}

}  // namespace

PrinterObject& Printer() {
    std::unique_ptr<DefaultPrinter>& printer = PrinterSlot();
    if (!printer) printer = std::make_unique<DefaultPrinter>();
    // The printer and its job go before the toolkit does.
    static bool cleanupRegistered = false;
    if (!cleanupRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(ResetPrinter);
        cleanupRegistered = true;
    }
    return *printer;
}

void ResetPrinter() { PrinterSlot().reset(); }

}  // namespace runtime
