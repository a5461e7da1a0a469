#include "runtime/printer.h"

#include <QCoreApplication>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/runtime_error.h"
#include "runtime/app.h"
#include "runtime/detail/qt_support.h"
#include "runtime/printing/cups_job.h"
#include "runtime/printing/pdf_page.h"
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

// B,G,R,X bytes in memory are Qt's RGB32 words (0xffRRGGBB) only where the
// machine stores a word's low byte first.
constexpr bool kBgrxBytesAreRgb32 = std::endian::native == std::endian::little;

QImage::Format ImageFormatOf(gdi::PixelFormat format) {
    switch (format) {
        case gdi::PixelFormat::Indexed8: return QImage::Format_Indexed8;
        case gdi::PixelFormat::Bgr24: return QImage::Format_BGR888;  // bytes in that order on any machine
        case gdi::PixelFormat::Bgrx32: break;
    }
    return QImage::Format_RGB32;  // filled from the bytes where they are not its words (PictureImage)
}

// One row of B,G,R,X bytes as RGB32 words, from each pixel's bytes.
void BgrxToRgb32(const uint8_t* bytes, int32_t width, QRgb* words) {
    for (int32_t x = 0; x < width; ++x, bytes += 4) words[x] = qRgb(bytes[2], bytes[1], bytes[0]);
}

// The picture's pixels as an image. Top-down true-colour memory is shared,
// not copied (a grab can be large), where its bytes are the image's words:
// use the image before the bitmap changes.
QImage PictureImage(const ole::PictureRef& picture) {
    gdi::PixelBuffer pixels;
    if (!picture || !picture.Handle() || !gdi::GetBitmapPixelsForReading(picture.Handle(), pixels)) return {};
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.firstRow) return {};
    const QImage::Format format = ImageFormatOf(pixels.format);
    if (kBgrxBytesAreRgb32 && pixels.format == gdi::PixelFormat::Bgrx32 && pixels.stride > 0) {
        return QImage(static_cast<const uchar*>(pixels.firstRow), pixels.width, pixels.height,
                      static_cast<qsizetype>(pixels.stride), format);
    }
    QImage copy(pixels.width, pixels.height, format);
    if (copy.isNull()) return {};
    const size_t rowBytes = static_cast<size_t>(pixels.width) * gdi::BytesPerPixel(pixels.format);
    for (int32_t y = 0; y < pixels.height; ++y) {
        if (pixels.format == gdi::PixelFormat::Bgrx32) {
            BgrxToRgb32(pixels.Row(y), pixels.width, reinterpret_cast<QRgb*>(copy.scanLine(y)));
        } else {
            std::memcpy(copy.scanLine(y), pixels.Row(y), rowBytes);
        }
    }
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
        if (!page_) {
            device_ = nullptr;  // the next job finds the default printer of its time
            return;
        }
        const int job = HandOver();
        device_ = nullptr;
        // The print system may have refused the job, or given it up already.
        if (job == 0) throw PrinterError().WithCause(detail::PrintJobWatch::WhyTheQueueRefused(jobQueue_));
        if (const std::optional<std::string> cause = detail::PrintJobWatch::FailureOfTheJob(jobQueue_, job))
            throw PrinterError().WithCause(*cause);
    }

    void KillDoc() noexcept override {
        page_.reset();
        job_.reset();  // an unfinished job is dropped with its connection
        device_ = nullptr;
    }

private:
    // The default printer's page, for this job. Its description is kept while
    // the print system names the same default printer, set up the same way.
    QPrinter& Device() {
        if (device_) return *device_;
        const std::optional<std::string> identity = printing::DefaultDestinationIdentity();
        if (!identity) throw NoPrinterInformation();
        if (!known_ || knownIdentity_ != *identity) {
            known_.reset();
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (info.isNull()) throw NoPrinterInformation();
            auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            if (!device->isValid() || device->resolution() <= 0) throw PrinterError();
            device->setFullPage(false);
            // The printable area is all the printer can reach, not the toolkit's default margins.
            const QPageLayout layout = device->pageLayout();
            device->setPageMargins(layout.minimumMargins(), layout.units());
            device->setColorMode(QPrinter::Color);
            known_ = std::move(device);
            knownIdentity_ = *identity;
        }
        if (!known_->setPageOrientation(PageOrientationOf(orientation_))) throw PrinterError();
        device_ = known_.get();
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

    // The job's one page, laid out on the page the printer has when it opens,
    // and sent to the printer as it is painted.
    printing::PdfPage& Job() {
        if (page_) return *page_;
        QPrinter& device = Device();
        const QPageLayout layout = device.pageLayout();
        printing::JobOptions options{{"media", layout.pageSize().key().toStdString()}, {"sides", "one-sided"}};
        if (layout.orientation() == QPageLayout::Landscape) options.emplace_back("landscape", "");
        jobTitle_ = App().Title();
        // The print system knows the queue, not the instance of its settings.
        jobQueue_ = device.printerName().section(QLatin1Char('/'), 0, 0).toStdString();
        auto job = std::make_unique<printing::PdfJob>(jobQueue_, jobTitle_, options);
        if (!job->Open()) {
            device_ = nullptr;
            throw PrinterError();
        }
        job_ = std::move(job);
        page_.emplace(layout.fullRect(QPageLayout::Point).size(), layout.paintRectPixels(device.resolution()),
                      device.resolution(), [this](std::string_view bytes) { return job_->Write(bytes); });
        return *page_;
    }

    // Ends the page and the job: the job's id, 0 when the print system did not take it.
    int HandOver() {
        const bool written = page_->Finish(jobTitle_);
        const int job = written ? job_->Finish() : 0;
        page_.reset();
        job_.reset();  // an unfinished job is dropped with its connection
        return job;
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

        // Each screen pixel stays a sharp block of dots with its exact colour,
        // clipped to the printable area. A picture that could not be sent
        // fails the job, and EndDoc says so.
        Job().AddImage(image, source, placed);
    }

    // A job still open when the Printer goes (at the program's end) is printed, as
    // the print system would; nothing can be reported any more.
    void HandOnOpenJob() {
        try {
            if (page_) HandOver();
        } catch (const std::exception&) {
        }
        page_.reset();
        device_ = nullptr;
    }

    int16_t orientation_ = PrinterPortrait;
    int16_t scaleMode_ = ScaleTwips;
    std::unique_ptr<QPrinter> known_;
    std::string knownIdentity_;
    QPrinter* device_ = nullptr;  // this job's, the known printer
    std::string jobTitle_;
    std::string jobQueue_;
    std::unique_ptr<printing::PdfJob> job_;
    std::optional<printing::PdfPage> page_;  // writes into job_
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
