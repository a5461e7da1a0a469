#pragma once
// A one-page PDF of pictures placed on a printer's page, written by us and
// sent as it is written, so that the print system gets a small, ready
// document: each picture's pixels once, losslessly compressed, never
// resampled, at the size and place asked.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/printing/flate_bands.h"

namespace runtime::printing {

// R,G,B bytes, as the page's pictures hold them, of count pixels given as
// the toolkit's 0xAARRGGBB words: from each word's value, so the same bytes
// on a machine of either byte order.
void PackRgbRow(const QRgb* pixels, int32_t count, uint8_t* out);

class PdfPage {
public:
    // The sheet in points; the printable area in the printer's dots, from the
    // sheet's top-left; dots per inch. The document goes to sink as it grows.
    PdfPage(QSizeF sheetPoints, QRect printableDots, int dotsPerInch, ByteSink sink);

    // Adds the source part of the image, its pixels shown as sharp blocks over
    // placed (dots, from the printable area's top-left), clipped to the
    // printable area. The pixels are read, compressed and sent now: the image
    // may change afterwards. False when the sink or memory failed.
    bool AddImage(const QImage& image, QRect source, QRectF placed);

    // Ends the document, titled: the page, its drawing, the cross-references.
    bool Finish(const std::string& title);

private:
    struct PlacedImage {
        size_t object = 0;
        QRectF placed;
    };
    bool Send(const std::string& text);
    size_t BeginObject();

    QSizeF sheetPoints_;
    QRect printableDots_;
    int dotsPerInch_;
    ByteSink sink_;
    bool good_ = true;
    int64_t written_ = 0;
    std::vector<int64_t> offsets_;  // of object n at n - 1
    std::vector<PlacedImage> images_;
};

}  // namespace runtime::printing
