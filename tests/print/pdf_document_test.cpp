// The printer's own document: the Flate stream its bands make, read back with
// zlib; the one-page PDF it writes, read with poppler's pdfinfo and
// pdfimages; and the question CUPS answers about one job by its id.

#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "printed_pages.h"
#include "support/comma_decimal_locale.h"
#include "runtime/print_job/print_job_outcome.h"
#include "runtime/printing/flate_bands.h"
#include "runtime/printing/pdf_page.h"

namespace printtest {
namespace {

namespace fs = std::filesystem;
using runtime::printing::DeflateRows;
using runtime::printing::PdfPage;

// A byte of row y, column x: runs, steps and noise, so every band differs.
uint8_t ByteAt(int32_t y, size_t x) {
    // Rows 0, 7, 14 and so on are one repeated byte, which compresses to almost nothing beside the
    // noisy rows.
    if (y % 7 == 0) return 0x40;
    const uint32_t mixed = uint32_t(y) * 2654435761u ^ uint32_t(x) * 40503u;
    // In each 64 columns the first 32 are noise and the other 32 one repeated value, a step higher
    // per row and per block: row 1 holds 1 at column 40 and 2 at column 100. A row or block out of
    // place therefore shows.
    return uint8_t(x % 64 < 32 ? mixed >> 13 : (x / 64 + y) & 0xFF);
}

std::vector<uint8_t> Inflate(const std::string& stream, size_t expected) {
    // One byte of room more than expected, so a stream that decodes to one byte too many comes
    // back with the wrong size instead of looking right. A longer one fails in uncompress and
    // comes back empty. The spare byte also gives uncompress a real buffer when no rows are
    // expected.
    std::vector<uint8_t> out(expected + 1);
    uLongf length = uLongf(out.size());
    if (uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

struct DeflateCase {
    const char* name;
    int32_t rows;
    size_t rowBytes;
};

class FlateBands : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(FlateBands, AnyDecoderReadsBackTheRowsInOrder) {
    const DeflateCase& c = GetParam();
    std::string stream;
    const int64_t length = DeflateRows(
        c.rows, c.rowBytes,
        [&](int32_t y, uint8_t* row) {
            for (size_t x = 0; x < c.rowBytes; ++x) row[x] = ByteAt(y, x);
        },
        [&](std::string_view bytes) {
            stream.append(bytes);
            return true;
        });
    // The length returned is the count of bytes handed to the sink, not of the rows' bytes before
    // compression.
    ASSERT_EQ(length, int64_t(stream.size()));
    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < c.rows; ++y) {
        for (size_t x = 0; x < c.rowBytes; ++x) expected.push_back(ByteAt(y, x));
    }
    // uncompress checks the stream's checksum too.
    const std::vector<uint8_t> back = Inflate(stream, expected.size());
    EXPECT_EQ(back.size(), expected.size());
    EXPECT_TRUE(back == expected);
}

// The shapes run from no data at all, through 12,000 bytes and a screen of 1080 rows of 5,760
// bytes (6,220,800 in all), to single rows of 700,000 bytes.
INSTANTIATE_TEST_SUITE_P(Shapes, FlateBands,
                         ::testing::Values(DeflateCase{"NoRows", 0, 12}, DeflateCase{"OneByte", 1, 1},
                                           DeflateCase{"OneBand", 40, 300},
                                           DeflateCase{"ManyBandsOfAScreen", 1080, 1920 * 3},
                                           DeflateCase{"RowsLongerThanABand", 3, 700000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlateBandsStop, ASinkThatFailsStopsTheStreamAndIsNotCalledAgain) {
    int calls = 0;
    // The sink accepts two pieces and refuses the third. Exactly three calls and a length of -1
    // show that the refusal ended the work and was reported, though 6,000,000 bytes of rows were
    // on offer.
    const int64_t length = DeflateRows(
        2000, 3000, [](int32_t y, uint8_t* row) { std::fill(row, row + 3000, uint8_t(y)); },
        [&](std::string_view) { return ++calls < 3; });
    EXPECT_EQ(length, -1);
    EXPECT_EQ(calls, 3);
}

// A page written to a file, as the printer would send it.
class PdfPageFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("tarnvel-pdf-page-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        file = (folder / "page.pdf").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    runtime::printing::ByteSink Sink() {
        // The sink writes into the fixture's own bytes_, so a page that uses it must not outlive
        // the fixture. Nothing reaches the disk until Save.
        return [this](std::string_view bytes) {
            bytes_.append(bytes);
            return true;
        };
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // an outside program opens it.
    void Save() { std::ofstream(file, std::ios::binary) << bytes_; }

    fs::path folder;
    std::string file;
    std::string bytes_;
};

TEST_F(PdfPageFile, PopplerFindsOnePageWithEachPictureAtItsPlaceAndItsExactPixels) {
    // An A4 sheet at 1200 dots per inch with half an inch of margin each side.
    const int dpi = 1200;
    // The sheet is 595 x 842 points, at 1200 / 72 dots a point about 9917 x 14033 dots. Taking 600
    // dots off each side leaves the printable area, and pictures are placed from that area's
    // top-left, not from the sheet's.
    PdfPage page(QSizeF(595, 842), QRect(600, 600, 9917 - 1200, 14033 - 1200), dpi, Sink());
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        // Red follows the column, green the row and blue their product, so a shifted, mirrored or
        // swapped pixel gives another colour.
        for (int x = 0; x < 300; ++x) picture.setPixel(x, y, qRgb(x % 256, y, (x * y) % 251));
    }
    // Its right half, each pixel 12.5 dots (96 to the inch), one inch in.
    ASSERT_TRUE(page.AddImage(picture, QRect(150, 0, 150, 200), QRectF(1200, 1200, 150 * 12.5, 200 * 12.5)));
    QImage palette(40, 20, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) palette.setPixel(x, y, x < 20 ? 0 : 1);
    }
    // Each pixel covers 30 dots, and 1200 / 30 gives the 40 pixels per inch expected below. A
    // palette picture has to come out as colours, not as its index bytes.
    ASSERT_TRUE(page.AddImage(palette, QRect(0, 0, 40, 20), QRectF(1200, 6000, 40 * 30, 20 * 30)));
    ASSERT_TRUE(page.Finish("Tarnvel \xC3\xA9t\xC3\xA9"));
    Save();

    const std::optional<PdfInfo> info = ReadPdfInfo(file);
    ASSERT_TRUE(info) << "poppler cannot read the page";
    EXPECT_EQ(info->pages, 1);
    EXPECT_NEAR(info->widthPoints, 595, 0.5);
    EXPECT_NEAR(info->heightPoints, 842, 0.5);
    const ProgramOutput title = RunProgram({"pdfinfo", file});
    EXPECT_NE(title.text.find("Tarnvel \xC3\xA9t\xC3\xA9"), std::string::npos) << title.text;

    const std::vector<PdfImage> images = ListImages(file);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 150);
    EXPECT_EQ(images[0].height, 200);
    // 1200 dots per inch over 12.5 dots a pixel is 96.
    EXPECT_NEAR(images[0].xPpi, 96, 0.5);
    EXPECT_NEAR(images[0].yPpi, 96, 0.5);
    EXPECT_EQ(images[0].interpolate, "no");
    EXPECT_EQ(images[1].width, 40);
    EXPECT_NEAR(images[1].xPpi, 40, 0.5);

    const std::optional<PageRender> stored = ExtractFirstImage(file, folder.string());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->width, 150);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 150; ++x) {
            // Column 0 of the stored picture is column 150 of the source, because just the right
            // half was added. The mask below drops the alpha byte that pixel() sets and At() does
            // not carry.
            const QRgb expected = picture.pixel(150 + x, y);
            if (stored->At(x, y) != (expected & 0xFFFFFFu)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "the stored pixels are the picture's own, in order";

    // One inch in from the half-inch margin: 1.5 inches from the sheet's edges.
    const std::optional<PageRender> render = RenderFirstPage(file, 72, folder.string());
    ASSERT_TRUE(render);
    // At 72 dots per inch a pixel is a point: 600 dots of margin plus 1200 of offset are 1800
    // dots, 1.5 inches, so 108 pixels.
    const InkBox ink = FindInk(*render);
    EXPECT_NEAR(ink.left, 108, 1);
    EXPECT_NEAR(ink.top, 108, 1);
}

// Known pixels packed as the page stores them, and read back by pdfimages:
// each pixel's red, green and blue from its value, whatever the machine's
// byte order.
TEST_F(PdfPageFile, KnownPixelsAreStoredAsTheirOwnRedGreenAndBlue) {
    // The expected bytes are written out by hand instead of being taken from the pixel with qRed
    // and its like, so the test does not repeat the conversion it checks. In 0x123456 all three
    // differ, so any exchange of channels shows.
    const struct {
        const char* name;
        QRgb pixel;
        uint8_t red, green, blue;
    } known[] = {
        {"red", 0xFFFF0000u, 0xFF, 0x00, 0x00},   {"green", 0xFF00FF00u, 0x00, 0xFF, 0x00},
        {"blue", 0xFF0000FFu, 0x00, 0x00, 0xFF},  {"white", 0xFFFFFFFFu, 0xFF, 0xFF, 0xFF},
        {"black", 0xFF000000u, 0x00, 0x00, 0x00}, {"three bytes apart", 0xFF123456u, 0x12, 0x34, 0x56},
        {"low bytes", 0xFF010203u, 0x01, 0x02, 0x03},
    };
    const int count = int(std::size(known));
    QImage picture(count, 1, QImage::Format_RGB32);
    for (int x = 0; x < count; ++x) picture.setPixel(x, 0, known[x].pixel);

    std::vector<uint8_t> packed(size_t(count) * 3);
    // The row packer is checked alone first, so a failure here points to the packing and one
    // further down to the document around it. The cast holds because Format_RGB32 keeps each pixel
    // as one 32-bit QRgb.
    runtime::printing::PackRgbRow(reinterpret_cast<const QRgb*>(picture.constScanLine(0)), count, packed.data());
    for (int x = 0; x < count; ++x) {
        EXPECT_EQ(packed[size_t(x) * 3], known[x].red) << known[x].name;
        EXPECT_EQ(packed[size_t(x) * 3 + 1], known[x].green) << known[x].name;
        EXPECT_EQ(packed[size_t(x) * 3 + 2], known[x].blue) << known[x].name;
    }

    PdfPage page(QSizeF(595, 842), QRect(0, 0, 9917, 14033), 1200, Sink());
    // Every pixel is drawn 100 dots wide, but pdfimages returns the picture as stored, so the
    // width read back is still the pixel count.
    ASSERT_TRUE(page.AddImage(picture, QRect(0, 0, count, 1), QRectF(1200, 1200, count * 100.0, 100)));
    ASSERT_TRUE(page.Finish("known pixels"));
    Save();
    const std::optional<PageRender> stored = ExtractFirstImage(file, folder.string());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->width, count);
    ASSERT_EQ(stored->height, 1);
    for (int x = 0; x < count; ++x) {
        const uint32_t expected = uint32_t(known[x].red) << 16 | uint32_t(known[x].green) << 8 | known[x].blue;
        EXPECT_EQ(stored->At(x, 0), expected) << known[x].name;
    }
}

TEST_F(PdfPageFile, APictureOverTheEdgeIsClippedToThePrintableArea) {
    PdfPage page(QSizeF(595, 842), QRect(1200, 1200, 4800, 4800), 1200, Sink());  // a 4-inch square an inch in
    QImage dark(100, 100, QImage::Format_RGB32);
    dark.fill(qRgb(10, 10, 10));
    // 10 inches square from the area's top-left: far past its right and bottom.
    ASSERT_TRUE(page.AddImage(dark, QRect(0, 0, 100, 100), QRectF(0, 0, 12000, 12000)));
    ASSERT_TRUE(page.Finish("clip"));
    Save();
    const std::optional<PageRender> render = RenderFirstPage(file, 72, folder.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    // The clip starts 1200 dots in, one inch or 72 pixels, and is 4800 dots across, so 288 pixels.
    // Unclipped, the picture would run to the sheet's right edge.
    EXPECT_NEAR(ink.left, 72, 1);
    EXPECT_NEAR(ink.top, 72, 1);
    EXPECT_NEAR(ink.Width(), 4 * 72, 1);
    EXPECT_NEAR(ink.Height(), 4 * 72, 1);
}

TEST_F(PdfPageFile, ASinkThatFailsFailsThePage) {
    int calls = 0;
    // The sink takes the first piece and refuses from the second on.
    PdfPage page(QSizeF(595, 842), QRect(0, 0, 9917, 14033), 1200, [&](std::string_view) { return ++calls < 2; });
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    EXPECT_FALSE(page.AddImage(picture, QRect(0, 0, 64, 64), QRectF(0, 0, 64, 64)));
    // Finish must fail as well: a caller that looked at its result alone must not take a cut-off
    // document for a whole one.
    EXPECT_FALSE(page.Finish("failed"));
}

// The toolkit sets the C library's locale from the environment: under a
// decimal comma the page must be the same document, byte for byte, and
// poppler must find the sheet, and the picture at its size and place on it.
TEST_F(PdfPageFile, UnderADecimalCommaLocaleThePageIsTheSameDocument) {
    // Making the locale does not yet put the process into it; that is done by ProcessInLocale
    // further down, after the reference document has been written.
    testsupport::CommaDecimalLocale german;
    ASSERT_TRUE(german.Made()) << german.Failure();
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    // Letter at 600 dots per inch, a quarter inch of margin; the picture at 96
    // to the inch (6.25 dots a pixel), 1.5 inches from the sheet's top-left.
    const auto write = [&] {
        std::string bytes;
        PdfPage page(QSizeF(612, 792), QRect(150, 150, 5100 - 300, 6600 - 300), 600, [&](std::string_view more) {
            bytes.append(more);
            return true;
        });
        const bool written = page.AddImage(picture, QRect(0, 0, 120, 80), QRectF(750, 750, 120 * 6.25, 80 * 6.25)) &&
                             page.Finish("decimal comma");
        // An empty string stands for a failed write. It stops the test for the first document, and
        // for the second it differs from the first and is reported.
        return written ? bytes : std::string();
    };
    // The reference comes first, from the same closure and picture, so the locale is the one thing
    // that differs between the two documents.
    const std::string plain = write();
    ASSERT_FALSE(plain.empty());
    {
        // The block limits how long inGerman lives: the comparison and the poppler checks after it
        // run once it has been destroyed.
        testsupport::ProcessInLocale inGerman(german);
        ASSERT_TRUE(inGerman.WritesDecimalComma()) << "the locale did not take";
        bytes_ = write();
    }
    if (bytes_ != plain) {
        // The offset of the first differing byte: "1.5" against "1,5" gives 1. When one document
        // is merely the start of the other, it is the shorter one's length, which substr still
        // accepts and answers with empty text.
        const size_t at = std::mismatch(plain.begin(), plain.end(), bytes_.begin(), bytes_.end()).first - plain.begin();
        ADD_FAILURE() << "the document depends on the locale; from byte " << at << ": \""
                      << bytes_.substr(at, 40) << "\" instead of \"" << plain.substr(at, 40) << '"';
    }
    Save();

    const std::optional<PdfInfo> info = ReadPdfInfo(file);
    ASSERT_TRUE(info) << "poppler cannot read the page";
    EXPECT_NEAR(info->widthPoints, 612, 0.5);
    EXPECT_NEAR(info->heightPoints, 792, 0.5);
    const std::vector<PdfImage> images = ListImages(file);
    ASSERT_EQ(images.size(), 1u);
    // 600 dots per inch over 6.25 dots a pixel.
    EXPECT_NEAR(images[0].xPpi, 96, 0.5);
    EXPECT_NEAR(images[0].yPpi, 96, 0.5);
    const std::optional<PageRender> render = RenderFirstPage(file, 72, folder.string());
    ASSERT_TRUE(render);
    const InkBox ink = FindInk(*render);
    ASSERT_FALSE(ink.Empty()) << "a blank page";
    // 150 dots of margin and 750 of offset make 900 at 600 per inch, so 1.5 inches or 108 pixels
    // at 72.
    EXPECT_NEAR(ink.left, 108, 1);
    EXPECT_NEAR(ink.top, 108, 1);
    EXPECT_NEAR(ink.Width(), 90, 1);  // 120 pixels at 96 to the inch
    EXPECT_NEAR(ink.Height(), 60, 1);
}

// One job asked after by its id, as the printer does once CUPS has answered.
class JobById : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("TARNVEL_TEST_PRINTER");
        // A skip in SetUp keeps the test body from running. TearDown still runs and finds job
        // empty, so it cancels nothing.
        if (!name || !*name) GTEST_SKIP() << "no test printer (the test command starts one)";
        queue = name;
        const ProgramOutput sent =
            RunProgram({"lp", "-d", queue, "-t", UniqueJobTitle("job-by-id"), "-H", "hold", "/etc/hostname"});
        ASSERT_EQ(sent.status, 0) << sent.text;
        std::istringstream words(sent.text);  // "request id is QUEUE-N (1 file(s))"
        for (std::string word; words >> word;) {
            // Found by its prefix, not by its position in the sentence. For a queue named PDF, the
            // word PDF-17 is the job, and skipping the name and the dash leaves 17 as its id.
            if (word.rfind(queue + "-", 0) == 0) job = word;
        }
        ASSERT_FALSE(job.empty()) << sent.text;
        id = std::atoi(job.c_str() + queue.size() + 1);
    }
    void TearDown() override {
        if (!job.empty()) RunProgram({"cancel", job});
    }
    std::string queue, job;
    int id = 0;
};

TEST_F(JobById, AHeldJobIsNoFailureAndACancelledOneIs) {
    // No value means no failure: a job that is merely waiting must not be reported to the user as
    // lost.
    EXPECT_EQ(runtime::detail::PrintJobWatch::FailureOfTheJob(queue, id), std::nullopt);
    ASSERT_EQ(RunProgram({"cancel", job}).status, 0);
    // Already cancelled, so TearDown has nothing left to do.
    job.clear();
    EXPECT_EQ(runtime::detail::PrintJobWatch::FailureOfTheJob(queue, id),
              std::optional<std::string>("The job was cancelled."));
}

TEST_F(JobById, AJobCupsDoesNotKnowCannotBeAskedAbout) {
    // An id far above the one just given out, so that the queue exists but the job does not.
    EXPECT_EQ(runtime::detail::PrintJobWatch::FailureOfTheJob(queue, id + 100000),
              std::optional<std::string>("The print system could not be asked about the job."));
    // With the queue unknown too, the answer names the printer instead of the job, which tells the
    // user more about the cause.
    EXPECT_EQ(runtime::detail::PrintJobWatch::FailureOfTheJob("NoSuchQueueAnywhere", id + 100000),
              std::optional<std::string>("The printer NoSuchQueueAnywhere is not known to the print system."));
}

}  // namespace
}  // namespace printtest
