/*
 * Writes a PDF straight to the sink, keeping only what the end of the document needs: each
 * object's byte offset and each picture's object number and place. The constructor sends the
 * header, AddImage sends one picture at a time, and Finish, called once after them, sends the
 * drawing, the page and the cross-reference table. The offsets come from written_, so every byte
 * for the sink has to be counted there. Once good_ is false it stays so, and nothing more reaches
 * the sink.
 */
#include "runtime/printing/pdf_page.h"

#include <charconv>
#include <cstring>

#include "numbers/decimal_text.h"

namespace runtime::printing {

namespace {

// With a point whatever the locale: a comma would blank the page.
std::string Number(double value) { return platform::FixedDecimal(value, 6); }

// Ten digits, zeros before, as a cross-reference entry wants them.
std::string TenDigits(int64_t value) {
    // 1234 becomes 0000001234. The table's entries have a fixed width of 20 bytes: these ten
    // digits and the ten characters Finish adds.
    char text[24];
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string digits(static_cast<const char*>(text), end);
    if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
    return digits;
}

std::string Reference(size_t object) { return std::to_string(object) + " 0 R"; }

// A PDF text string: UTF-16BE with a byte-order mark, so any title is kept.
std::string TextString(const std::string& utf8) {
    // Written as hex digits, so brackets and backslashes in a title need no escaping: "A" gives
    // <FEFF0041>. A character beyond 16 bits goes out as its two surrogate units.
    const std::u16string wide = QString::fromStdString(utf8).toStdU16String();
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string text = "<FEFF";
    for (char16_t unit : wide) {
        for (int shift = 12; shift >= 0; shift -= 4) text += kHexDigits[(unit >> shift) & 0xF];
    }
    return text + ">";
}

// Objects 1 to 3 are written last, when the page is known.
constexpr size_t kCatalog = 1;
constexpr size_t kPages = 2;
constexpr size_t kPage = 3;
// The first number BeginObject hands out: offsets_ starts with three places, so the first one
// added makes its size 4.
constexpr size_t kFirstFree = 4;

}  // namespace

void PackRgbRow(const QRgb* pixels, int32_t count, uint8_t* out) {
    for (int32_t x = 0; x < count; ++x, out += 3) {
        out[0] = uint8_t(qRed(pixels[x]));
        out[1] = uint8_t(qGreen(pixels[x]));
        out[2] = uint8_t(qBlue(pixels[x]));
    }
}

PdfPage::PdfPage(QSizeF sheetPoints, QRect printableDots, int dotsPerInch, ByteSink sink)
    : sheetPoints_(sheetPoints),
      printableDots_(printableDots),
      dotsPerInch_(dotsPerInch),
      sink_(std::move(sink)),
      offsets_(kFirstFree - 1, 0) {
    // The four bytes above 127 in the comment line tell programs that move the file to treat it as
    // binary.
    Send("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

bool PdfPage::Send(const std::string& text) {
    if (good_) good_ = sink_(text);
    written_ += int64_t(text.size());
    return good_;
}

// Call it just before sending the object's first byte, as the offset noted is the count of bytes
// written so far.
size_t PdfPage::BeginObject() {
    offsets_.push_back(written_);
    return offsets_.size();
}

bool PdfPage::AddImage(const QImage& image, QRect source, QRectF placed) {
    if (!good_) return false;
    const size_t object = BeginObject();
    // The compressed size is not known until the pixels have gone out, so the dictionary points to
    // a later object that holds it. That object must be the very next one begun, or the number
    // promised here would be wrong.
    const size_t length = object + 1;
    Send(std::to_string(object) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width " +
         std::to_string(source.width()) + " /Height " + std::to_string(source.height()) +
         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false /Filter /FlateDecode /Length " +
         Reference(length) + " >>\nstream\n");
    // Does for the compressed bytes what Send does for text, so offsets after the picture stay
    // right and a refusal by the sink is remembered.
    const ByteSink send = [this](std::string_view bytes) {
        good_ = good_ && sink_(bytes);
        written_ += int64_t(bytes.size());
        return good_;
    };
    const size_t rowBytes = size_t(source.width()) * 3;
    int64_t streamLength = -1;
    // Both formats keep a pixel in one 32-bit word, which PackRgbRow can read directly; any alpha
    // is dropped.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        // Read in place, row by row, on several threads.
        streamLength = DeflateRows(
            source.height(), rowBytes,
            [&](int32_t y, uint8_t* row) {
                const auto* words = reinterpret_cast<const QRgb*>(image.constScanLine(source.top() + y));
                PackRgbRow(words + source.left(), source.width(), row);
            },
            send);
    } else {
        // Other formats are cut and converted first. Rows are then copied one at a time because
        // QImage pads its scan lines to four bytes, while the PDF wants them packed.
        const QImage rgb = image.copy(source).convertToFormat(QImage::Format_RGB888);
        if (rgb.isNull()) return good_ = false;
        streamLength = DeflateRows(
            rgb.height(), rowBytes, [&](int32_t y, uint8_t* row) { std::memcpy(row, rgb.constScanLine(y), rowBytes); },
            send);
    }
    if (streamLength < 0) return good_ = false;
    Send("\nendstream\nendobj\n");
    BeginObject();
    Send(std::to_string(length) + " 0 obj\n" + std::to_string(streamLength) + "\nendobj\n");
    images_.push_back({object, placed});
    return good_;
}

bool PdfPage::Finish(const std::string& title) {
    // Dots from the printable area's top-left, y down, to the sheet's points.
    const double pointsPerDot = 72.0 / dotsPerInch_;
    // At 600 dots per inch a dot is 0.12 points. On a sheet 842 points high with the printable
    // area starting at dot 100, y = 0 lands at 842 - 12 = 830 points, and larger y goes down from
    // there.
    std::string drawing = "q\n" + Number(pointsPerDot) + " 0 0 " + Number(-pointsPerDot) + " " +
                          Number(printableDots_.left() * pointsPerDot) + " " +
                          Number(sheetPoints_.height() - printableDots_.top() * pointsPerDot) + " cm\n";
    drawing += "0 0 " + std::to_string(printableDots_.width()) + " " + std::to_string(printableDots_.height()) +
               " re W n\n";
    std::string xobjects;
    for (size_t i = 0; i < images_.size(); ++i) {
        const QRectF& placed = images_[i].placed;
        // PDF draws a picture in a unit square with its top edge at y = 1. The negative height,
        // moved to the bottom edge, puts that edge at placed.top(), so the picture stands upright
        // on the flipped page.
        drawing += "q " + Number(placed.width()) + " 0 0 " + Number(-placed.height()) + " " + Number(placed.left()) +
                   " " + Number(placed.top() + placed.height()) + " cm /Im" + std::to_string(i) + " Do Q\n";
        xobjects += "/Im" + std::to_string(i) + " " + Reference(images_[i].object) + " ";
    }
    drawing += "Q\n";
    const size_t contents = BeginObject();
    // The length leaves out the line break before endstream, which is not part of the data.
    Send(std::to_string(contents) + " 0 obj\n<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" +
         drawing + "\nendstream\nendobj\n");
    const size_t info = BeginObject();
    Send(std::to_string(info) + " 0 obj\n<< /Title " + TextString(title) + " >>\nendobj\n");

    // The fixed-number objects get their offsets only now. Their place in the file is free, since
    // readers find them through the table.
    offsets_[kPage - 1] = written_;
    Send(std::to_string(kPage) + " 0 obj\n<< /Type /Page /Parent " + Reference(kPages) + " /MediaBox [0 0 " +
         Number(sheetPoints_.width()) + " " + Number(sheetPoints_.height()) + "] /Contents " + Reference(contents) +
         " /Resources << /ProcSet [/PDF /ImageC] /XObject << " + xobjects + ">> >> >>\nendobj\n");
    offsets_[kPages - 1] = written_;
    Send(std::to_string(kPages) + " 0 obj\n<< /Type /Pages /Kids [" + Reference(kPage) + "] /Count 1 >>\nendobj\n");
    offsets_[kCatalog - 1] = written_;
    Send(std::to_string(kCatalog) + " 0 obj\n<< /Type /Catalog /Pages " + Reference(kPages) + " >>\nendobj\n");

    // Sizes count object 0, the head of the free list, as well. With one picture the objects run
    // to 7 (picture 4, its length 5, drawing 6, title 7), so the size given is 8.
    const int64_t xref = written_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (int64_t offset : offsets_) table += TenDigits(offset) + " 00000 n \n";
    table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + Reference(kCatalog) +
             " /Info " + Reference(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return Send(table);
}

}  // namespace runtime::printing
