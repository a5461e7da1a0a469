// Zoom steps size the picture itself, whatever the border: what Save As
// writes after each step and after chains of steps, as identify reads the
// file, and what Print puts on the page, as pdfimages reads it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "printed_pages.h"
#include "runtime/app.h"
#include "runtime/printer.h"
#include "saved_file.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

namespace fs = std::filesystem;

// Flat blocks: quick to resample and to write, and any size shows in the file.
uint32_t Blocks(int32_t x, int32_t y) { return ((x / 64 + y / 64) % 2) ? gdi::RGB(30, 90, 160) : gdi::RGB(200, 180, 40); }

class ZoomSavedSizeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        std::string name = (fs::temp_directory_path() / "tarnvel-zoom-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder = name;
    }
    void TearDown() override {
        ViewTest::TearDown();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    // A grab of that size with the border on or off, then the steps chosen from the Zoom menu.
    void GrabAndZoom(int32_t width, int32_t height, bool border, const std::vector<std::string>& items) {
        if (form->showBorderItem.Checked() != border) testsupport::ChooseMenu(form->showBorderItem);
        LoadGrab(MakePixels(width, height, Blocks));
        testsupport::MessageBoxAnswerer answerer;
        for (const std::string& item : items) {
            runtime::MenuItem* chosen = form->imageMenu.Find(item);
            ASSERT_NE(chosen, nullptr) << item;
            testsupport::ChooseMenu(*chosen);
        }
        EXPECT_TRUE(answerer.Messages().empty()) << "every step fits";
    }

    // What Save As writes now.
    std::optional<FileSize> SavedSize() {
        const std::string path = (folder / "zoomed.png").string();
        testsupport::MessageBoxAnswerer answerer;
        EXPECT_TRUE(SaveAsFromTheMenu(*form, path));
        EXPECT_TRUE(answerer.Messages().empty());
        return IdentifiedSize(path);
    }

    fs::path folder;
};

struct ZoomCase {
    const char* name;
    int32_t grabWidth, grabHeight;
    std::vector<std::string> items;
    FileSize saved;
};

std::ostream& operator<<(std::ostream& out, const ZoomCase& zoom) { return out << zoom.name; }

class ZoomSteps : public ZoomSavedSizeTest, public ::testing::WithParamInterface<std::tuple<ZoomCase, bool>> {};

TEST_P(ZoomSteps, SaveWritesThePictureAtTheStepsSizeWithTheBorderOnOrOff) {
    const auto& [zoom, border] = GetParam();
    ASSERT_NO_FATAL_FAILURE(GrabAndZoom(zoom.grabWidth, zoom.grabHeight, border, zoom.items));
    EXPECT_EQ(SavedSize(), zoom.saved);
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), zoom.saved.width) << "the file is what the view shows";
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), zoom.saved.height);
}

// Every step from a 1920 x 1080 grab, chains of steps (each from what the last
// left), and a grab of odd sides: to the nearest pixel, a half rounded up.
const ZoomCase kZoomCases[] = {
    {"Minus50", 1920, 1080, {"zoomMinus50Item"}, {960, 540}},
    {"Minus25", 1920, 1080, {"zoomMinus25Item"}, {1440, 810}},
    {"Plus25", 1920, 1080, {"zoom25Item"}, {2400, 1350}},
    {"Plus50", 1920, 1080, {"zoom50Item"}, {2880, 1620}},
    {"Plus100", 1920, 1080, {"zoom100Item"}, {3840, 2160}},
    {"Plus100ThenMinus50", 1920, 1080, {"zoom100Item", "zoomMinus50Item"}, {1920, 1080}},
    {"Minus50ThenPlus100", 1920, 1080, {"zoomMinus50Item", "zoom100Item"}, {1920, 1080}},
    {"Minus25Twice", 1920, 1080, {"zoomMinus25Item", "zoomMinus25Item"}, {1080, 608}},
    {"Plus25ThenMinus25", 1920, 1080, {"zoom25Item", "zoomMinus25Item"}, {1800, 1013}},
    {"Plus50Twice", 1920, 1080, {"zoom50Item", "zoom50Item"}, {4320, 2430}},
    {"Minus50ThreeTimes", 1920, 1080, {"zoomMinus50Item", "zoomMinus50Item", "zoomMinus50Item"}, {240, 135}},
    {"Minus25Plus25Plus50", 1920, 1080, {"zoomMinus25Item", "zoom25Item", "zoom50Item"}, {2700, 1520}},
    {"OddMinus50", 1919, 1079, {"zoomMinus50Item"}, {960, 540}},
    {"OddMinus25", 1919, 1079, {"zoomMinus25Item"}, {1439, 809}},
    {"OddPlus25", 1919, 1079, {"zoom25Item"}, {2399, 1349}},
    {"OddPlus50", 1919, 1079, {"zoom50Item"}, {2879, 1619}},
    {"OddPlus100", 1919, 1079, {"zoom100Item"}, {3838, 2158}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZoomSteps, ::testing::Combine(::testing::ValuesIn(kZoomCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ZoomCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithBorder" : "WithoutBorder");
                         });

// Print follows the zoom: the page holds the zoomed picture's own pixels.
class ZoomedPrint : public ZoomSavedSizeTest {
protected:
    void SetUp() override {
        const std::optional<std::string> pdfs = printtest::TestPdfFolder();
        if (!pdfs) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
        pdfFolder = *pdfs;
        ZoomSavedSizeTest::SetUp();
        title = printtest::UniqueJobTitle(::testing::UnitTest::GetInstance()->current_test_info()->name());
        runtime::ResetPrinter();
        runtime::App().SetTitle(title);
    }
    void TearDown() override {
        ZoomSavedSizeTest::TearDown();
        runtime::ResetPrinter();
        runtime::App().SetTitle("Tarnvel");
    }

    std::string pdfFolder;
    std::string title;
};

TEST_F(ZoomedPrint, BothPrintCommandsSendTheZoomedPicturesPixels) {
    // 1920 x 1080 to 960 x 540 to 720 x 405: narrower than the A4 page.
    ASSERT_NO_FATAL_FAILURE(GrabAndZoom(1920, 1080, true, {"zoomMinus50Item", "zoomMinus25Item"}));
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(form->printItem);
    testsupport::ChooseMenu(form->printToFitItem);
    EXPECT_TRUE(answerer.Messages().empty());

    printtest::WaitForPdfsTitled(pdfFolder, title);
    ASSERT_TRUE(printtest::WaitUntilQueueIsEmpty());
    const std::vector<std::string> pdfs = printtest::PdfsTitled(pdfFolder, title);
    ASSERT_EQ(pdfs.size(), 2u) << "one job for each command";
    for (const std::string& pdf : pdfs) {
        const std::vector<printtest::PdfImage> images = printtest::ListImages(pdf);
        ASSERT_EQ(images.size(), 1u) << pdf;
        EXPECT_EQ(images[0].width, 720) << pdf;
        EXPECT_EQ(images[0].height, 405) << pdf;
    }
}

}  // namespace
}  // namespace viewtest
