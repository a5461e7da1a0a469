#pragma once
// The PDFs the test printer (cups-pdf) writes, read with poppler's tools:
// pdfinfo for pages and their size, pdfimages for the images placed, and
// pdftoppm for a render of the page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace printtest {

struct ProgramOutput {
    int status = -1;  // exit status; -1 when it could not run or did not end in time
    std::string text;  // standard output
};
// Runs a program (an argument list, no shell) and collects its standard output.
ProgramOutput RunProgram(const std::vector<std::string>& arguments, int timeoutMs = 60000);

// Where the test printer puts its PDFs (TARNVEL_TEST_PDF_DIR), if it runs.
std::optional<std::string> TestPdfFolder();

// A title no other job of this run carries: each test's jobs are found by it.
std::string UniqueJobTitle(const std::string& what);

// The complete PDFs in folder whose title is title.
std::vector<std::string> PdfsTitled(const std::string& folder, const std::string& title);
// Waits until at least one PDF with the title has landed (complete); all of them.
std::vector<std::string> WaitForPdfsTitled(const std::string& folder, const std::string& title, int timeoutMs = 60000);
// Waits until the print system holds no job not yet done.
bool WaitUntilQueueIsEmpty(int timeoutMs = 60000);

struct PdfInfo {
    int pages = 0;
    double widthPoints = 0, heightPoints = 0;  // of the first page
    int rotation = 0;
};
std::optional<PdfInfo> ReadPdfInfo(const std::string& pdf);

struct PdfImage {
    int page = 0;
    int width = 0, height = 0;  // pixels
    double xPpi = 0, yPpi = 0;  // as placed on the page
    std::string interpolate;    // "no" or "yes"
};
std::vector<PdfImage> ListImages(const std::string& pdf);

// The first page rendered at dotsPerInch, 0x00RRGGBB per pixel, rows top-down.
struct PageRender {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
std::optional<PageRender> RenderFirstPage(const std::string& pdf, int dotsPerInch, const std::string& scratchFolder);
// The first image placed on the first page, its pixels as stored in the PDF.
std::optional<PageRender> ExtractFirstImage(const std::string& pdf, const std::string& scratchFolder);

// The smallest box holding every pixel of a render that is not near white.
struct InkBox {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right, bottom inclusive
    bool Empty() const { return right < 0; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};
InkBox FindInk(const PageRender& render);

}  // namespace printtest
