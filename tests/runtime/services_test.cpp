// Screen, App, message boxes, starting programs, errors escaping a handler.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "numbers/runtime_error.h"
#include "runtime/app.h"
#include "runtime/form.h"
#include "runtime/label.h"
#include "runtime/message_box.h"
#include "runtime/screen.h"
#include "runtime/shell.h"
#include "support/gui_test.h"
#include "support/wait_for.h"

namespace {

// A twip is 1/1440 inch, so 15 twips per pixel means 96 pixels per inch. The sizes are then 15360
// / 15 = 1024 by 11520 / 15 = 768 pixels.
TEST(Screen, IsTheTestDesktopInTwips) {
    EXPECT_FLOAT_EQ(runtime::Screen().TwipsPerPixelX(), 15);
    EXPECT_FLOAT_EQ(runtime::Screen().TwipsPerPixelY(), 15);
    EXPECT_FLOAT_EQ(runtime::Screen().Width(), 15360);
    EXPECT_FLOAT_EQ(runtime::Screen().Height(), 11520);
}

TEST(App, NamesTheRunningProgram) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    EXPECT_EQ(runtime::App().Path(), program.absolutePath().toStdString());
    // The name is spelled out here while the folder is asked of Qt, so renaming the test program
    // means changing this line too.
    EXPECT_EQ(runtime::App().EXEName(), "runtime_controls_test");
    EXPECT_EQ(runtime::App().Title(), "Tarnvel");
}

// ---- message boxes ----

struct MessageCase {
    // The value handed to MsgBox; the field after it is the icon the answerer must have recorded,
    // with 0 for a box without one.
    int buttonsAndIcon;
    int icon;
};

class MsgBoxTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MsgBoxTest, ShowsTextIconAndTheTitleAsCaption) {
    // Has to exist before MsgBox is called: it answers the box and records its text, caption and
    // icon. Without one the box counts as a failure of the test.
    testsupport::MessageBoxAnswerer answerer;
    EXPECT_EQ(runtime::MsgBox("Failed to save the picture to the file: 'x.jpg'", GetParam().buttonsAndIcon),
              runtime::MsgResultOk);
    // Stops the test here when no box was recorded, since the lines below read element 0.
    ASSERT_EQ(answerer.Messages().size(), 1u);
    EXPECT_EQ(answerer.Messages()[0].text, "Failed to save the picture to the file: 'x.jpg'");
    EXPECT_EQ(answerer.Messages()[0].caption, "Tarnvel");
    EXPECT_EQ(answerer.Messages()[0].icon, GetParam().icon);
}

INSTANTIATE_TEST_SUITE_P(Icons, MsgBoxTest,
                         testing::Values(MessageCase{0, 0}, MessageCase{0x10, runtime::MsgCritical},
                                         MessageCase{0x20, runtime::MsgQuestion},
                                         MessageCase{0x30, runtime::MsgExclamation},
                                         MessageCase{0x40, runtime::MsgInformation}));

TEST(MsgBox, TakesAGivenCaption) {
    testsupport::MessageBoxAnswerer answerer;
    runtime::MsgBox("An unexpected error ocurred.", runtime::MsgInformation, std::string("Failed print"));
    ASSERT_EQ(answerer.Messages().size(), 1u);
    EXPECT_EQ(answerer.Messages()[0].caption, "Failed print");
    EXPECT_EQ(answerer.Messages()[0].text, "An unexpected error ocurred.");
}

// ---- starting programs ----

int NumberRaisedBy(const std::vector<std::string>& argv) {
    try {
        runtime::Shell(argv, runtime::WindowMinimizedFocus);
    } catch (const platform::RuntimeError& error) {
        return error.Number();
    }
    // 0 stands for "nothing was raised", which no expectation below accepts. An exception of
    // another type is not caught and fails the calling test.
    return 0;
}

TEST(Shell, MissingOrNotExecutableProgramRaises53) {
    QTemporaryDir folder;
    const std::string plain = QDir(folder.path()).filePath("manual").toStdString();
    // The unnamed stream is destroyed at the end of this statement, so the text is written and the
    // file closed before Shell looks at it.
    std::ofstream(plain) << "not a program\n";  // exists, but may not run
    EXPECT_EQ(NumberRaisedBy({QDir(folder.path()).filePath("missing").toStdString()}), 53);
    EXPECT_EQ(NumberRaisedBy({plain}), 53);
    EXPECT_EQ(NumberRaisedBy({folder.path().toStdString()}), 53);  // a folder
    // A bare name without a slash, unlike the full paths above, so this covers the search along
    // PATH.
    EXPECT_EQ(NumberRaisedBy({"tarnvel-no-such-program-on-path"}), 53);
    // An empty list has no program to look for at all and raises a different number from a program
    // that cannot be started.
    EXPECT_EQ(NumberRaisedBy({}), 5);
}

// The started program writes the file in its own time.
bool WaitForFile(const QString& path) {
    return testsupport::WaitFor([&] { return QFileInfo::exists(path); });
}

TEST(Shell, PassesArgumentsAsTheyAreWithoutAShell) {
    QTemporaryDir folder;
    // Through a shell this would touch "a" and then "tarnvel-evil" in the current folder.
    const QString literal = QDir(folder.path()).filePath("a; touch tarnvel-evil");
    const int64_t process = runtime::Shell({"touch", literal.toStdString()}, runtime::WindowMinimizedFocus);
    EXPECT_GT(process, 0);
    // Shell returns while touch may still be running, so the wait comes first. Once this file is
    // there touch has made its one file, and the two checks below do not merely pass because they
    // came too early.
    ASSERT_TRUE(WaitForFile(literal));  // one file, named with the semicolon
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath("a")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("tarnvel-evil")));
}

// ---- failures that escape a handler ----

// What escapes a handler is told as a sentence and its cause: never the
// runtime's number or its own text, nor another exception's text.
TEST(EventHandlers, AnEscapingFailureIsToldWithoutNumbersAndTheProgramGoesOn) {
    // Each row is a handler that throws and the full text the box must show. A cause follows the
    // general sentence after a line break, while the sentence given to Telling replaces it
    // altogether and its number 75 is not shown.
    const struct {
        const char* name;
        std::function<void()> handler;
        std::string message;
    } cases[] = {
        {"runtime error", [] { throw platform::RuntimeError::FileNotFound(); },
         "Tarnvel could not finish what was asked."},
        {"runtime error with a cause",
         [] { throw platform::RuntimeError::PermissionDenied().WithCause("It is locked."); },
         "Tarnvel could not finish what was asked.\nIt is locked."},
        {"runtime out of memory", [] { throw platform::RuntimeError::OutOfMemory(); },
         "Tarnvel could not finish what was asked.\nThere is not enough memory."},
        {"the program's own sentence", [] { throw platform::RuntimeError::Telling(75, "The file is gone."); },
         "The file is gone."},
        {"no memory", [] { throw std::bad_alloc(); },
         "Tarnvel could not finish what was asked.\nThere is not enough memory."},
        {"another exception", [] { throw std::runtime_error("vector::_M_range_check: __n (which is 9)"); },
         "Tarnvel could not finish what was asked."},
    };
    // The label is made by its member initializer, which runs after the Form base is built and
    // before the constructor's body, so the body can already move it. It covers the upper left
    // quarter of the client area: 1500 of 3000 twips each way.
    struct ErrorForm : runtime::Form {
        ErrorForm() : Form("ErrorForm") {
            SetClientSize(3000, 3000);
            label.Move(0, 0, 1500, 1500);
        }
        runtime::Label& label = Add<runtime::Label>("label");
    };
    auto form = std::make_unique<ErrorForm>();
    form->Show();
    // Lets the form finish showing before the first click is sent to its label.
    testsupport::ProcessEvents();
    for (const auto& c : cases) {
        // Replaces the handler of the case before, so one form serves all the cases and has to
        // survive each failure to take the next click.
        form->label.OnClick = c.handler;
        // A new answerer for each case starts with no messages, so the count of one below is for
        // this click alone.
        testsupport::MessageBoxAnswerer answerer;
        testsupport::Click(form->label);
        ASSERT_EQ(answerer.Messages().size(), 1u) << c.name;
        EXPECT_EQ(answerer.Messages()[0].text, c.message) << c.name;
        EXPECT_TRUE(form->IsLoaded());
    }
    // The form goes while the test still runs, and the events left over from it are handled here
    // and not during a later test.
    form.reset();
    testsupport::ProcessEvents();
}

}  // namespace

namespace {

// The test main closes a message box that no answerer waits for; the test
// that caused it fails (shown here by expecting that failure).
TEST(GuiTestMain, UnansweredMessageBoxFailsTheTestInsteadOfHanging) {
    // There is deliberately no answerer in this test. The macro passes only if the statement
    // produces exactly one non-fatal failure whose message contains the given text; a box closed
    // silently would fail it.
    EXPECT_NONFATAL_FAILURE(runtime::MsgBox("Err"), "unexpected message box \"Tarnvel\": Err");
}

}  // namespace
