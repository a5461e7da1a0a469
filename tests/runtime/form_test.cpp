// A form's life (Load, Show, Resize, Unload, the end of the loop) and its sizes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "display/test_desktop.h"
#include "numbers/runtime_error.h"
#include "runtime/application.h"
#include "runtime/command_button.h"
#include "runtime/detail/form_impl.h"
#include "runtime/form.h"
#include "runtime/label.h"
#include "support/gui_test.h"

namespace {

// Records what happens to it, and whether it still exists.
class JournalForm : public runtime::Form {
public:
    // The handlers keep references to the caller's journal and flag, so both must outlive the
    // form.
    JournalForm(std::vector<std::string>& journal, bool& destroyed) : Form("JournalForm"), destroyed_(destroyed) {
        destroyed_ = false;
        // Sized before OnResize is attached, so this change cannot enter the journal.
        SetClientSize(6000, 4500);
        OnLoad = [&journal] { journal.push_back("Load"); };
        OnResize = [&journal] { journal.push_back("Resize"); };
        OnUnload = [&journal] { journal.push_back("Unload"); };
        close.Move(120, 120, 1200, 400);
        close.SetCaption("Close");
        // Unload clears the loaded state before it returns, so the entry expected here is "handler
        // ran on". Reading IsLoaded afterwards is also what touches the form once it is unloaded.
        close.OnClick = [this, &journal] {
            Unload();
            // The handler runs on after Unload: its form must still be here.
            journal.push_back(IsLoaded() ? "still loaded" : "handler ran on");
        };
    }
    // The flag lives outside the form, which is why a test can still read it when the form is
    // gone.
    ~JournalForm() override { destroyed_ = true; }
    // The initializer adds the button before the constructor's body runs, so the body can already
    // set it up.
    runtime::CommandButton& close = Add<runtime::CommandButton>("close");

private:
    bool& destroyed_;
};

class FormTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<JournalForm>(journal, destroyed);
        // DisposeLater empties the pointer at once but destroys the object only when the event
        // loop next turns, so code still running inside the form can finish.
        form->OnUnloaded = [this] {
            journal.push_back("Unloaded");
            runtime::DisposeLater(form);
        };
    }
    // The pointer may already be empty after an unload; reset then does nothing, and the events
    // still run to finish a pending disposal.
    void TearDown() override {
        form.reset();
        testsupport::ProcessEvents();
    }
    // Journal and flag come before the form because members are destroyed in reverse order, and
    // the form's destructor writes to the flag.
    std::vector<std::string> journal;
    bool destroyed = false;
    std::unique_ptr<JournalForm> form;
};

TEST_F(FormTest, ShowLoadsOnceAndRaisesTheFirstResize) {
    form->Show();
    // The second Show must add nothing: neither another Load nor another Resize.
    form->Show();
    testsupport::ProcessEvents();
    EXPECT_EQ(journal, (std::vector<std::string>{"Load", "Resize"}));
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->Visible());
}

TEST_F(FormTest, LoadAloneRaisesLoadButShowsNothing) {
    form->Load();
    EXPECT_EQ(journal, (std::vector<std::string>{"Load"}));
    EXPECT_FALSE(form->Visible());
    // A form counts as loaded without being visible. The list must hold this form alone, so one
    // left over from an earlier test would fail here.
    EXPECT_EQ(runtime::LoadedForms(), (std::vector<runtime::Form*>{form.get()}));
}

TEST_F(FormTest, EveryChangeOfTheOuterSizeRaisesResize) {
    form->Show();
    testsupport::ProcessEvents();
    // Drops the Load and the first Resize that Show caused, leaving only what the size changes
    // add.
    journal.clear();
    form->SetWidth(7500);
    EXPECT_EQ(journal, (std::vector<std::string>{"Resize"}));  // at once, not later
    form->SetWidth(7500);                                       // no change, no event
    form->SetHeight(6000);
    testsupport::ProcessEvents();
    EXPECT_EQ(journal, (std::vector<std::string>{"Resize", "Resize"}));
    EXPECT_FLOAT_EQ(form->Width(), 7500);
    EXPECT_FLOAT_EQ(form->Height(), 6000);
}

TEST_F(FormTest, ResizeHandlerMayResizeAgain) {
    int resizes = 0;
    form->OnResize = [&] {
        ++resizes;
        // The condition ends the recursion: setting 300 raises the event, the handler sets 450,
        // and the nested call finds 450 and stops. Without it the handler would rely wholly on an
        // unchanged size raising no event.
        if (form->Width() < 450) form->SetWidth(450);
    };
    form->Show();
    testsupport::ProcessEvents();
    resizes = 0;
    form->SetWidth(300);
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(form->Width(), 450);
    EXPECT_EQ(resizes, 2);  // 300, then the nested 450
}

TEST_F(FormTest, UnloadFromItsOwnHandlerRaisesUnloadAtOnceAndDisposesLater) {
    form->Show();
    testsupport::ProcessEvents();
    journal.clear();
    // The click runs the whole chain on one call stack: the handler calls Unload, which raises
    // Unload and then Unloaded, and only then does the handler go on to its last line.
    testsupport::Click(form->close);
    // Unload and Unloaded ran inside the click; the handler carried on; the
    // object went with the next turn of the loop.
    EXPECT_EQ(journal, (std::vector<std::string>{"Unload", "Unloaded", "handler ran on"}));
    EXPECT_FALSE(form);
    testsupport::ProcessEvents();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(runtime::LoadedForms().empty());
}

TEST_F(FormTest, CloseBoxUnloadsTheForm) {
    form->Show();
    testsupport::ProcessEvents();
    journal.clear();
    // Closing the window raises Unloaded, which empties the fixture's pointer while the call is
    // still running, so the form is reached through a plain pointer.
    runtime::Form* raw = form.get();
    raw->Impl().window->close();
    EXPECT_EQ(journal, (std::vector<std::string>{"Unload", "Unloaded"}));
    testsupport::ProcessEvents();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, UnloadOfAFormNotLoadedDoesNothing) {
    // Not even Unloaded is raised, so the form stays with the fixture and TearDown destroys it.
    form->Unload();
    EXPECT_TRUE(journal.empty());
}

TEST_F(FormTest, RefusedSizesRaise380) {
    // Both setters share one signature, so pointers to them can go through the same loop.
    for (const auto set : {&runtime::Form::SetWidth, &runtime::Form::SetHeight}) {
        try {
            ((*form).*set)(-15);
            // Reached only when the setter accepts the negative size. An exception of another type
            // is not caught here and fails the test as well.
            FAIL() << "no error";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number(), 380);
        }
    }
}

TEST_F(FormTest, ScaleSizesAreTheClientArea) {
    form->SetClientSize(6000, 4500);
    form->Show();
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(form->ScaleWidth(), 6000);
    EXPECT_FLOAT_EQ(form->ScaleHeight(), 4500);
    EXPECT_GE(form->Width(), form->ScaleWidth());  // outer: whatever frame the platform draws
    // The mode changes the unit of the Scale sizes: 6000 / 15 = 400 and 4500 / 15 = 300. Width
    // stays in twips, as the last check relies on.
    form->SetScaleMode(runtime::ScalePixels);
    EXPECT_FLOAT_EQ(form->ScaleWidth(), 400);
    EXPECT_FLOAT_EQ(form->ScaleHeight(), 300);
    EXPECT_FLOAT_EQ(form->ScaleX(form->Width(), runtime::ScaleTwips, runtime::ScalePixels), form->Width() / 15);
}

TEST_F(FormTest, MinimizingRaisesResizeAndReportsTheState) {
    form->Show();
    testsupport::ProcessEvents();
    journal.clear();
    form->SetWindowState(runtime::WindowMinimized);
    testsupport::ProcessEvents();
    EXPECT_EQ(form->WindowState(), runtime::WindowMinimized);
    // The number of Resize events is left open; at least one must arrive.
    EXPECT_FALSE(journal.empty());
    form->SetWindowState(runtime::WindowNormal);
    testsupport::ProcessEvents();
    EXPECT_EQ(form->WindowState(), runtime::WindowNormal);
}

TEST_F(FormTest, WindowHandleIsKnownToTheDisplayLayer) {
    form->Move(1500, 900);
    form->Show();
    testsupport::ProcessEvents();
    const display::HWND handle = form->hWnd();
    ASSERT_TRUE(handle);
    // Asking again must give the same handle, since the display layer knows the window by it.
    EXPECT_EQ(form->hWnd(), handle);
    display::RECT rect;
    ASSERT_TRUE(display::GetWindowRect(handle, &rect));
    // The display layer counts in pixels: 1500 / 15 = 100 and 900 / 15 = 60. The right edge is
    // exclusive, so right minus left is the width itself.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.right - rect.left, static_cast<int32_t>(form->Width() / 15));
    // A move after the window is shown must reach the display layer too, not just the position it
    // was created with.
    form->SetLeft(3000);
    testsupport::ProcessEvents();
    ASSERT_TRUE(display::GetWindowRect(handle, &rect));
    EXPECT_EQ(rect.left, 200);
}

// ---- the end of the program ----

TEST(ApplicationLoop, EndsWithCodeZeroWhenTheLastFormIsUnloaded) {
    runtime::Application* application = runtime::Application::Current();
    // The loop belongs to an Application that must exist before this test starts.
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->Run(), 0);  // nothing loaded: returns at once

    std::vector<std::string> journal;
    bool firstGone = false, secondGone = false;
    auto first = std::make_unique<JournalForm>(journal, firstGone);
    auto second = std::make_unique<JournalForm>(journal, secondGone);
    first->OnUnloaded = [&] { runtime::DisposeLater(first); };
    second->OnUnloaded = [&] { runtime::DisposeLater(second); };
    first->Show();
    second->Show();
    bool loopRanOnAfterFirst = false;
    // The timers can fire only once Run below is turning the loop. The first form goes straight
    // away, and the second 20 ms later, after the disposal of the first has had its turn.
    QTimer::singleShot(0, [&] { first->Unload(); });
    QTimer::singleShot(20, [&] {
        // Read inside the loop: still running here means that unloading one of two forms did not
        // end it.
        loopRanOnAfterFirst = runtime::Application::IsRunning();
        testsupport::Click(second->close);  // unloads itself from its own click
    });
    // If the loop fails to end by itself, it is stopped after five seconds with code 99. The test
    // then fails on the expected 0 instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    EXPECT_EQ(application->Run(), 0);
    EXPECT_TRUE(loopRanOnAfterFirst);
    EXPECT_FALSE(runtime::Application::IsRunning());
    // The second form was unloaded just as the loop ended, so its disposal may still be queued;
    // the flags are read only after another turn.
    testsupport::ProcessEvents();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

}  // namespace

namespace {

// A see-through (colour-key) window gets its shape from what it has just painted.
TEST(LayeredForm, PaintedWindowHandsItsPixelsToTheDisplayLayer) {
    struct KeyedForm : runtime::Form {
        KeyedForm() : Form("KeyedForm") {
            SetClientSize(2655, 2490);
            SetBackColor(0x000000FF);
            // Done on load, when the window's handle can be had, and before the first painting.
            // The old style bits are read and kept, with the layered one added.
            OnLoad = [this] {
                const display::HWND window = hWnd();
                display::SetWindowLongA(window, display::GWL_EXSTYLE,
                                        display::GetWindowLongA(window, display::GWL_EXSTYLE) | display::WS_EX_LAYERED);
                // The key is the form's own back colour, so the unpainted background is what
                // becomes see-through.
                display::SetLayeredWindowAttributes(window, 0x000000FF, 255, display::LWA_COLORKEY);
            };
        }
    };
    display::TestDesktop* desktop = display::CurrentTestDesktop();
    ASSERT_NE(desktop, nullptr);
    auto form = std::make_unique<KeyedForm>();
    form->Show();
    testsupport::ProcessEvents();
    display::TestWindow* window = desktop->Window(form->hWnd());
    ASSERT_NE(window, nullptr);
    // How many times showing the form paints it is not fixed, so the later count is compared with
    // this one and not with a set number.
    const int32_t afterShow = window->colourKeyShapesApplied;
    EXPECT_GT(afterShow, 0);
    form->SetWidth(form->Width() + 600);  // a new size paints and shapes again
    testsupport::ProcessEvents();
    EXPECT_GT(window->colourKeyShapesApplied, afterShow);
    form.reset();
    testsupport::ProcessEvents();
}

}  // namespace
