/*
 * Reads a picture's pixels once into an image, encodes that image as PNG and again as BMP, and
 * offers both to the desktop in one set of clipboard data. Failure travels between the steps as an
 * empty value: a null image from the pixel step, an empty byte array from either encoder. Both
 * encodings are complete before the clipboard is touched, so an early return leaves its previous
 * contents in place.
 */
#include "runtime/clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <memory>

#include "gdi/gdi.h"
#include "png/png_writer.h"
#include "runtime/bmp/bmp_rows.h"

namespace runtime {
namespace {

// The picture's pixels as 24-bit rows, whatever its own format.
QImage RowsOf(const ole::PictureRef& picture) {
    gdi::PixelBuffer pixels;
    if (!picture || !picture.Handle() || !gdi::GetBitmapPixelsForReading(picture.Handle(), pixels)) return {};
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.firstRow) return {};
    // Scan lines of a QImage are padded to 4 bytes just like BMP rows, so a row fits exactly: 5
    // pixels take 15 bytes, and both sides use 16.
    QImage rows(pixels.width, pixels.height, QImage::Format_BGR888);
    if (rows.isNull()) return {};
    const detail::BmpRowWriter writer(pixels);
    for (int32_t y = 0; y < pixels.height; ++y) {
        // A BMP row is B,G,R and padding: the padding lands in the image's own.
        writer.WriteRow(y, rows.scanLine(y));
    }
    return rows;
}

QByteArray PngBytes(const QImage& rows) {
    QByteArray bytes;
    png::ImageRows source;
    source.width = rows.width();
    source.height = rows.height();
    // Format_BGR888 holds B,G,R bytes, as the writer takes them.
    source.bgrRow = [&rows](int32_t y) -> const uint8_t* { return rows.constScanLine(y); };
    std::string error;
    const bool written = png::WritePng(
        source,
        [&bytes](const void* data, std::size_t size) {
            bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
            return true;
        },
        error);
    // Bytes already appended when the writer fails are dropped, so the caller never sees a
    // truncated PNG.
    return written ? bytes : QByteArray();
}

QByteArray BmpBytes(const QImage& rows) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !rows.save(&buffer, "BMP")) return {};
    return bytes;
}

}  // namespace

bool ClipboardObject::SetData(const ole::PictureRef& picture) {
    const QImage rows = RowsOf(picture);
    if (rows.isNull()) return false;
    const QByteArray png = PngBytes(rows);
    const QByteArray bmp = BmpBytes(rows);
    if (png.isEmpty() || bmp.isEmpty()) return false;
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("image/bmp"), bmp);
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    return true;
}

void ClipboardObject::Clear() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

ClipboardObject& Clipboard() {
    static ClipboardObject clipboard;
    return clipboard;
}

}  // namespace runtime
