// The two print commands as a user meets them: the program under Xvfb and a
// window manager, a whole-screen grab and the "&Print" submenu reached with
// the keyboard through xdotool; the pages the test printer writes read with
// poppler's tools, also under a decimal-comma locale. Without a print
// server the commands say "Failed print".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "printed_pages.h"
#include "support/comma_decimal_locale.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr char kFailedPrintCaption[] = "^Failed print$";
constexpr double kScreenDotsPerInch = 96;  // 15 twips a pixel
constexpr double kSheetWidthPoints = 595;  // A4, the test printer's paper
constexpr double kSheetHeightPoints = 842;

// The program takes the keys in the order they come, a menu's once it is open.
void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Xdotool({"key", "--clearmodifiers", key});
}

std::set<std::string> PdfsIn(const std::string& folder) {
    std::set<std::string> pdfs;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().extension() == ".pdf") pdfs.insert(entry.path().string());
    }
    return pdfs;
}

class PrintEndToEnd : public EndToEndTest {
protected:
    PrintEndToEnd() : EndToEndTest("tarnvel-print-e2e") {}

    // Starts the program (with extra environment settings) and waits for its window.
    void Start(const std::vector<std::string>& environment = {}) {
        std::vector<std::string> arguments{"env"};
        arguments.insert(arguments.end(), environment.begin(), environment.end());
        arguments.push_back(program);
        tarnvel = std::make_unique<RunningProgram>(arguments);
        mainWindow = tarnvel->MainWindow();
        if (!mainWindow.empty()) ActivateWindow(mainWindow);
    }
    // Grab > Whole screen, done once the view shows the new picture. Call it inside ASSERT_NO_FATAL_FAILURE.
    void GrabWholeScreen() {
        ActivateWindow(mainWindow);
        const std::optional<WindowGeometry> window = SettledGeometry(mainWindow);
        ASSERT_TRUE(window) << "the main window is not on the screen";
        Screenshot before, after;
        ASSERT_TRUE(TakeScreenshot(scratch.String(), before));
        const std::optional<ScreenPoint> client = FindClientOrigin(before, *window);
        ASSERT_TRUE(client) << "the whole-screen button is not on the screen";
        Keys({"alt+g"});
        ASSERT_TRUE(WaitForProgramWindowCount(2)) << "the Grab menu did not open";
        Keys({"w"});
        ASSERT_TRUE(WaitForViewChange(before, ShownViewArea(*window, *client), scratch.String(), after))
            << "the view did not show the grab";
    }
    // File > Print > the first or the second item, each menu taken once it is open.
    void ChoosePrintItem(bool toFit) {
        ActivateWindow(mainWindow);
        Keys({"alt+f"});
        ASSERT_TRUE(WaitForProgramWindowCount(2)) << "the File menu did not open";
        Keys({"p"});
        ASSERT_TRUE(WaitForProgramWindowCount(3)) << "the Print menu did not open";
        if (toFit) Keys({"Down"});
        Keys({"Return"});
    }
    // The new PDFs that land within timeoutMs after `before`, once the queue is
    // empty (a job's file is whole when it has left the queue). Where none is
    // to come, timeoutMs is how long "none" is watched for.
    std::vector<std::string> NewPdfs(const std::string& folder, const std::set<std::string>& before, int timeoutMs) {
        WaitFor([&] {
            for (const std::string& pdf : PdfsIn(folder))
                if (!before.count(pdf) && printtest::ReadPdfInfo(pdf)) return true;
            return false;
        }, timeoutMs, 200);
        printtest::WaitUntilQueueIsEmpty();
        std::vector<std::string> found;
        for (const std::string& pdf : PdfsIn(folder)) {
            if (!before.count(pdf)) found.push_back(pdf);
        }
        return found;
    }
    // The message box beside the main window (activated first, as a click
    // would, if asked), once it has the focus for Return; empty if none came.
    std::string MessageBoxWithFocus(const std::string& titlePattern, bool activate = false) {
        std::string box;
        WaitFor([&] {
            for (const std::string& window : VisibleWindows(titlePattern))
                if (window != mainWindow) box = window;
            return !box.empty();
        }, 15000);
        if (box.empty()) return box;
        if (activate) ActivateWindow(box);
        EXPECT_TRUE(WaitForFocus(box)) << "the message is shown without the focus";
        return box;
    }
    // Exactly one message of the program's own title is up beside the main window; Return closes it.
    void ExpectOneMessageBesideTheMainWindowAndClose(const char* what) {
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 2, 15000)) << "no message saying " << what;
        ASSERT_FALSE(MessageBoxWithFocus(kMainWindowName).empty());
        EXPECT_TRUE(VisibleWindows(kFailedPrintCaption).empty());
        Keys({"Return"});
        EXPECT_TRUE(WaitForWindowCount(kMainWindowName, 1)) << "the message closes with OK";
    }
    // Exactly one "Failed print" box is up; Return closes it.
    void ExpectOneFailedPrintAndClose() {
        const std::string box = MessageBoxWithFocus(kFailedPrintCaption, true);
        ASSERT_FALSE(box.empty()) << "no \"Failed print\" message";
        EXPECT_EQ(VisibleWindows(kFailedPrintCaption).size(), 1u);
        Keys({"Return"});
        EXPECT_TRUE(WaitForWindowCount(kFailedPrintCaption, 0)) << "the message closes with OK";
    }

    // The program started, a whole-screen grab, one of the print items
    // chosen, and the one PDF that job gives: one page.
    void GrabAndPrint(const std::string& folder, bool toFit, const char* oneJob, std::string& pdf,
                      printtest::PdfInfo& info) {
        Start();
        ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
        ASSERT_NO_FATAL_FAILURE(GrabWholeScreen());
        const std::set<std::string> before = PdfsIn(folder);
        ASSERT_NO_FATAL_FAILURE(ChoosePrintItem(toFit));
        const std::vector<std::string> pdfs = NewPdfs(folder, before, 60000);
        ASSERT_EQ(pdfs.size(), 1u) << oneJob;
        pdf = pdfs[0];
        const std::optional<printtest::PdfInfo> read = printtest::ReadPdfInfo(pdf);
        ASSERT_TRUE(read);
        info = *read;
        EXPECT_EQ(info.pages, 1);
    }

    // The 1024 x 768 grab at 96 dots per inch is 10.7 inches wide: on the
    // upright page, from its top-left, at that size, cut at the page's edge.
    void ExpectTheGrabAtItsOwnSize(const std::string& pdf, const printtest::PdfInfo& info) {
        EXPECT_EQ(info.rotation, 0);
        EXPECT_LT(info.widthPoints, info.heightPoints) << "portrait, not turned";
        EXPECT_NEAR(info.widthPoints, kSheetWidthPoints, 1);
        EXPECT_NEAR(info.heightPoints, kSheetHeightPoints, 1);

        const std::vector<printtest::PdfImage> images = printtest::ListImages(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NEAR(images[0].xPpi, kScreenDotsPerInch, 1) << "at its own physical size";
        EXPECT_NEAR(images[0].yPpi, kScreenDotsPerInch, 1);
        EXPECT_NEAR(images[0].width, kSheetWidthPoints / 72 * kScreenDotsPerInch, 2) << "cut at the page's edge";
        EXPECT_EQ(images[0].height, 768);

        const std::optional<printtest::PageRender> render = printtest::RenderFirstPage(pdf, 96, scratch.String());
        ASSERT_TRUE(render);
        const printtest::InkBox ink = printtest::FindInk(*render);
        ASSERT_FALSE(ink.Empty()) << "a blank page";
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.top, 0);
        EXPECT_GE(ink.right, render->width - 2);
        EXPECT_NEAR(ink.Height(), 768, 1);
    }

    // 1024 x 768 is wider than high: landscape. Its ratio 1.33 is below the
    // landscape page's 1.41, so it fills the printable height: 793.3 x 595 points.
    void ExpectTheGrabFittedToALandscapePage(const std::string& pdf) {
        const double printedHeight = kSheetWidthPoints;
        const double printedWidth = printedHeight * 1024 / 768;
        const std::vector<printtest::PdfImage> images = printtest::ListImages(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, 1024) << "scaled on the page, not resampled";
        EXPECT_EQ(images[0].height, 768);
        EXPECT_NEAR(images[0].xPpi, 1024 / (printedWidth / 72), 0.5);
        EXPECT_NEAR(images[0].xPpi, images[0].yPpi, 0.5) << "proportions kept";

        // Rendered: on a wide sheet, or turned a quarter onto the upright sheet as
        // paper comes from a printer; either way the page's full short side and
        // from one corner of the sheet.
        const std::optional<printtest::PageRender> render = printtest::RenderFirstPage(pdf, 72, scratch.String());
        ASSERT_TRUE(render);
        const printtest::InkBox ink = printtest::FindInk(*render);
        ASSERT_FALSE(ink.Empty()) << "a blank page";
        EXPECT_NEAR(std::max(ink.Width(), ink.Height()), printedWidth, 2);
        EXPECT_NEAR(std::min(ink.Width(), ink.Height()), printedHeight, 2);
        EXPECT_TRUE(ink.left == 0 || ink.right >= render->width - 1) << ink.left << ".." << ink.right;
        EXPECT_TRUE(ink.top == 0 || ink.bottom >= render->height - 1) << ink.top << ".." << ink.bottom;
    }

    std::string mainWindow;
    std::unique_ptr<RunningProgram> tarnvel;
};

TEST_F(PrintEndToEnd, PrintGivesOnePageWithTheGrabAtItsOwnSizeCutAtThePageEdgeAndSaysSo) {
    const std::optional<std::string> folder = printtest::TestPdfFolder();
    if (!folder) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
    std::string pdf;
    printtest::PdfInfo info;
    ASSERT_NO_FATAL_FAILURE(GrabAndPrint(*folder, false, "one job", pdf, info));
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessageBesideTheMainWindowAndClose("what the page cut off"));
    ExpectTheGrabAtItsOwnSize(pdf, info);
    EXPECT_FALSE(VisibleWindows(kMainWindowName).empty()) << "the program goes on";
}

TEST_F(PrintEndToEnd, PrintToFitGivesExactlyOneLandscapePageForTheWideGrab) {
    const std::optional<std::string> folder = printtest::TestPdfFolder();
    if (!folder) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
    std::string pdf;
    printtest::PdfInfo info;
    ASSERT_NO_FATAL_FAILURE(
        GrabAndPrint(*folder, true, "one job: the command's second EndDoc sends nothing", pdf, info));
    ExpectTheGrabFittedToALandscapePage(pdf);
}

// The toolkit hands LC_ALL to the C library: under a decimal comma the page
// of either command still holds the grab, where and as large as without it.
TEST_F(PrintEndToEnd, UnderADecimalCommaLocaleBothCommandsPutTheGrabOnThePage) {
    const std::optional<std::string> folder = printtest::TestPdfFolder();
    if (!folder) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
    const testsupport::CommaDecimalLocale german;
    ASSERT_TRUE(german.Made()) << german.Failure();
    Start(german.Environment());
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    ASSERT_NO_FATAL_FAILURE(GrabWholeScreen());
    for (const bool toFit : {false, true}) {
        SCOPED_TRACE(toFit ? "Print (page size)" : "Print");
        const std::set<std::string> before = PdfsIn(*folder);
        ASSERT_NO_FATAL_FAILURE(ChoosePrintItem(toFit));
        const std::vector<std::string> pdfs = NewPdfs(*folder, before, 60000);
        ASSERT_EQ(pdfs.size(), 1u) << "one job";
        const std::optional<printtest::PdfInfo> info = printtest::ReadPdfInfo(pdfs[0]);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->pages, 1);
        if (toFit) {
            ExpectTheGrabFittedToALandscapePage(pdfs[0]);
        } else {
            ASSERT_NO_FATAL_FAILURE(ExpectOneMessageBesideTheMainWindowAndClose("what the page cut off"));
            ExpectTheGrabAtItsOwnSize(pdfs[0], *info);
        }
    }
    EXPECT_TRUE(VisibleWindows(kFailedPrintCaption).empty());
}

// The key shown beside File > Print > Print sends the same one page.
TEST_F(PrintEndToEnd, CtrlPPrintsOnePageAsPrintDoes) {
    const std::optional<std::string> folder = printtest::TestPdfFolder();
    if (!folder) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
    Start();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    ASSERT_NO_FATAL_FAILURE(GrabWholeScreen());
    const std::set<std::string> before = PdfsIn(*folder);
    ActivateWindow(mainWindow);
    Keys({"ctrl+p"});
    const std::vector<std::string> pdfs = NewPdfs(*folder, before, 60000);
    ASSERT_EQ(pdfs.size(), 1u) << "Ctrl+P gives one job";
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessageBesideTheMainWindowAndClose("what the page cut off"));
    const std::optional<printtest::PdfInfo> info = printtest::ReadPdfInfo(pdfs[0]);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
    EXPECT_EQ(printtest::ListImages(pdfs[0]).size(), 1u) << "the grab is on the page";
}

TEST_F(PrintEndToEnd, AnEmptyViewSaysThereIsNothingToPrintAndSendsNoPage) {
    const std::optional<std::string> folder = printtest::TestPdfFolder();
    if (!folder) GTEST_SKIP() << "no test printer: TARNVEL_TEST_PDF_DIR is unset (the test command starts one)";
    Start();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";

    const std::set<std::string> before = PdfsIn(*folder);
    for (const bool toFit : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(ChoosePrintItem(toFit));
        // a message of the program's own title beside the main window, not "Failed print"
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 2)) << "no message for an empty view";
        ASSERT_FALSE(MessageBoxWithFocus(kMainWindowName).empty());
        EXPECT_TRUE(VisibleWindows(kFailedPrintCaption).empty());
        Keys({"Return"});
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1));
    }
    EXPECT_TRUE(NewPdfs(*folder, before, 3000).empty()) << "no blank page";
}

// A queue that rejects jobs (cupsreject): the toolkit hands the job on and
// hears nothing back; both commands must still say "Failed print", and no
// page comes out. lpstat is the judge of the queue and its jobs.
TEST_F(PrintEndToEnd, AJobTheQueueRefusesIsReportedByBothCommands) {
    const std::optional<std::string> folder = printtest::TestPdfFolder();
    const char* queue = std::getenv("TARNVEL_TEST_PRINTER");
    if (!folder || !queue) GTEST_SKIP() << "no test printer (the test command starts one)";
    ASSERT_EQ(RunProgram({"cupsreject", "-r", "held for a test", queue}).status, 0);
    struct AcceptAgain {
        const char* queue;
        ~AcceptAgain() { RunProgram({"cupsaccept", queue}); }
    } acceptAgain{queue};
    const ProgramResult refusing = RunProgram({"lpstat", "-a", queue});
    ASSERT_NE(refusing.output.find("not accepting"), std::string::npos) << refusing.output;
    const ProgramResult jobsBefore = RunProgram({"lpstat", "-W", "all", "-o", queue});

    Start();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    ASSERT_NO_FATAL_FAILURE(GrabWholeScreen());
    const std::set<std::string> before = PdfsIn(*folder);
    for (const bool toFit : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(ChoosePrintItem(toFit));
        ExpectOneFailedPrintAndClose();
    }
    EXPECT_TRUE(NewPdfs(*folder, before, 3000).empty()) << "no page from a refused queue";
    EXPECT_EQ(RunProgram({"lpstat", "-W", "all", "-o", queue}).output, jobsBefore.output) << "no job was taken";
    EXPECT_FALSE(VisibleWindows(kMainWindowName).empty()) << "the program goes on";
}

TEST_F(PrintEndToEnd, WithoutAPrintServerBothCommandsShowFailedPrintOnceAndTheProgramGoesOn) {
    const std::string nowhere = (scratch.Path() / "no-server" / "cups.sock").string();
    Start({"-u", "LPDEST", "-u", "PRINTER", "CUPS_SERVER=" + nowhere});
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    ASSERT_NO_FATAL_FAILURE(GrabWholeScreen());
    for (const bool toFit : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(ChoosePrintItem(toFit));
        ExpectOneFailedPrintAndClose();
    }
    // Still there and still answering: a second grab goes through.
    EXPECT_FALSE(VisibleWindows(kMainWindowName).empty());
    ASSERT_NO_FATAL_FAILURE(GrabWholeScreen());
    EXPECT_FALSE(VisibleWindows(kMainWindowName).empty());
}

}  // namespace
}  // namespace e2etest
