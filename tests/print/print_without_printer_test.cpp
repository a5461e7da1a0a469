// Both print commands with no default printer: the print system this process
// talks to is a socket where no server listens. Each command shows "Failed
// print" once and the program goes on, the view as it was.
//
// Each test runs in a process of its own, so the print system is pointed
// away before this process first asks it for a printer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "numbers/runtime_error.h"
#include "print/print_commands.h"
#include "print/print_picture_to_fit_page.h"
#include "runtime/form.h"
#include "runtime/message_box.h"
#include "runtime/picture_box.h"
#include "runtime/printer.h"
#include "support/gui_test.h"

namespace {

// With no border and AutoSize on, the box's image is expected to measure exactly what its picture
// does, which is what ExpectViewUnchanged relies on.
class ViewForm : public runtime::Form {
public:
    ViewForm() : Form("ViewForm") {
        SetClientSize(6000, 4000);
        pictureView.SetBorderStyle(0);
        pictureView.SetAutoRedraw(true);
        pictureView.SetAutoSize(true);
    }
    // Declared below the constructor but initialised before its body runs, so the body may already
    // set it up.
    runtime::PictureBox& pictureView = Add<runtime::PictureBox>("pictureView");
};

// Columns one pixel wide: even x gives 200, 100, 50 and odd x gives 10, 20, 30, whatever the row.
gdi::COLORREF Stripes(int32_t x, int32_t) { return x % 2 ? gdi::RGB(10, 20, 30) : gdi::RGB(200, 100, 50); }

class NoDefaultPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string nowhere =
            (std::filesystem::temp_directory_path() / "tarnvel-no-cups-server" / "cups.sock").string();
        // CUPS takes a server name that begins with a slash as the path of a local socket. LPDEST
        // and PRINTER can each name a default printer, so both are cleared as well.
        setenv("CUPS_SERVER", nowhere.c_str(), 1);
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        // Reset only once the environment is changed, and before the form or a test asks for a
        // printer.
        runtime::ResetPrinter();
        form = std::make_unique<ViewForm>();
        form->Show();
        form->pictureView.SetPicture(testsupport::MakePicture(80, 40, Stripes));
        testsupport::ProcessEvents();
    }
    void TearDown() override {
        runtime::ResetPrinter();
        form->Unload();
        form.reset();
        testsupport::ProcessEvents();
    }
    // Expects an answerer made for this one attempt, since it counts all the messages that one
    // holds. The size is asserted first because the lines below index the first message.
    void ExpectOneFailedPrint(const testsupport::MessageBoxAnswerer& answerer) {
        ASSERT_EQ(answerer.Messages().size(), 1u);
        EXPECT_EQ(answerer.Messages()[0].text,
                  "An unexpected error occurred. The printer may be out of paper or the default printer may not be "
                  "available\nThere is no default printer.");
        EXPECT_EQ(answerer.Messages()[0].caption, "Failed print");
        EXPECT_EQ(answerer.Messages()[0].icon, runtime::MsgExclamation);
    }
    // Pixel (3, 7) lies in an odd column, so it must still be 10, 20, 30.
    void ExpectViewUnchanged() {
        const ole::PictureRef shown = form->pictureView.Image();
        EXPECT_EQ(testsupport::PictureSize(shown).width, 80);
        EXPECT_EQ(testsupport::PictureSize(shown).height, 40);
        EXPECT_EQ(testsupport::PicturePixel(shown, 3, 7), Stripes(3, 7));
    }
    std::unique_ptr<ViewForm> form;
};

TEST_F(NoDefaultPrinter, PrintShowsFailedPrintOnceAndTheProgramGoesOn) {
    // The second pass shows that a failed attempt leaves nothing behind that would silence or
    // double the next message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        testsupport::MessageBoxAnswerer answerer;
        tarnvel::PrintNormal(form->pictureView);
        ExpectOneFailedPrint(answerer);
    }
    ExpectViewUnchanged();
}

TEST_F(NoDefaultPrinter, PrintToFitShowsFailedPrintOnceAndTheProgramGoesOn) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        testsupport::MessageBoxAnswerer answerer;
        tarnvel::PrintToFit(form->pictureView);
        ExpectOneFailedPrint(answerer);
    }
    ExpectViewUnchanged();
}

TEST_F(NoDefaultPrinter, ThePrinterRaisesInsteadOfPrinting) {
    // Caught by hand rather than with EXPECT_THROW because the error's number is checked too.
    try {
        (void)runtime::Printer().ScaleWidth();
        ADD_FAILURE() << "no failure raised";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), runtime::ErrorNoPrinterInformation);
    }
    EXPECT_THROW(runtime::Printer().PaintPicture(form->pictureView.Image(), 0, 0), platform::RuntimeError);
    EXPECT_THROW(tarnvel::PrintPictureToFitPage(runtime::Printer(), form->pictureView.Image()), platform::RuntimeError);
    EXPECT_NO_THROW(runtime::Printer().EndDoc()) << "no job is open, so there is nothing to hand on";
}

}  // namespace
