#pragma once
// A gui test that prints on the test printer (cups-pdf, the private CUPS
// server's default): each test's jobs carry a title of their own, so tests
// running at once find their own PDFs.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "printed_pages.h"
#include "runtime/app.h"
#include "runtime/printer.h"

namespace printtest {

// The test printer: A4 (595 x 842 points), printable to the sheet's edges
// (the ImageableArea of cups-pdf's driver).
constexpr double kSheetWidthPoints = 595;
constexpr double kSheetHeightPoints = 842;
// The test desktop's screen: 96 dots per inch, 15 twips a pixel.
constexpr double kScreenDotsPerInch = 96;

// A checker board of 10-pixel red and blue cells: placement and cuts show.
inline gdi::COLORREF Checker(int32_t x, int32_t y) {
    return ((x / 10 + y / 10) % 2) ? gdi::RGB(255, 0, 0) : gdi::RGB(0, 0, 255);
}

inline uint32_t AsRgb(gdi::COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Pixels of the image in the rectangle (left, top, width, height) that are not colourAt(x - left, y - top).
inline int64_t CountDifferences(const PageRender& image, int32_t left, int32_t top, int32_t width, int32_t height,
                                gdi::COLORREF (*colourAt)(int32_t, int32_t)) {
    int64_t differences = 0;
    for (int32_t y = top; y < top + height && y < image.height; ++y) {
        for (int32_t x = left; x < left + width && x < image.width; ++x) {
            if (image.At(x, y) != AsRgb(colourAt(x - left, y - top))) ++differences;
        }
    }
    if (image.width < left + width || image.height < top + height) ++differences;
    return differences;
}

// The same for the centre pixel of each 10 x 10 cell of a render at the
// screen's resolution (the renderer may blend a cell's edges).
inline int64_t CountCellCentreDifferences(const PageRender& render, int32_t left, int32_t top, int32_t width,
                                          int32_t height, gdi::COLORREF (*colourAt)(int32_t, int32_t)) {
    int64_t differences = 0;
    for (int32_t y = 5; y < height; y += 10) {
        for (int32_t x = 5; x < width; x += 10) {
            if (left + x >= render.width || top + y >= render.height) return differences + 1;
            if (render.At(left + x, top + y) != AsRgb(colourAt(x, y))) ++differences;
        }
    }
    return differences;
}

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> folder = TestPdfFolder();
        if (!folder) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
        pdfFolder = *folder;
        title = UniqueJobTitle(::testing::UnitTest::GetInstance()->current_test_info()->name());
        runtime::ResetPrinter();
        runtime::App().SetTitle(title);
        scratch = std::filesystem::temp_directory_path() / title;
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override {
        runtime::ResetPrinter();
        runtime::App().SetTitle("Tarnvel");
        std::error_code ignored;
        if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
    }

    // The one PDF this test printed, waiting for it to land.
    std::string OnePrintedPdf() {
        const std::vector<std::string> pdfs = WaitForPdfsTitled(pdfFolder, title);
        EXPECT_EQ(pdfs.size(), 1u) << "jobs titled " << title;
        return pdfs.empty() ? std::string() : pdfs.front();
    }
    // Nothing printed under this test's title, once the queue has drained.
    bool NothingPrinted() {
        EXPECT_TRUE(WaitUntilQueueIsEmpty());
        return PdfsTitled(pdfFolder, title).empty();
    }

    std::string pdfFolder;
    std::string title;
    std::filesystem::path scratch;
};

}  // namespace printtest
