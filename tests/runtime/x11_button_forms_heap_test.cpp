// Every form with a colour of its own gives its buttons new looks to cache,
// and the toolkit keeps the name of each cached look after the look itself
// has gone. Forms come and go all session long (the grab frame, with its
// button, opens for every area grab): the heap must not grow with them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <cstddef>
#include <string>

#include "runtime/command_button.h"
#include "runtime/detail/form_impl.h"
#include "runtime/form.h"
#include "support/live_heap.h"
#include "x11_session.h"

namespace {

constexpr int kButtons = 4;

class ButtonedForm : public runtime::Form {
public:
    explicit ButtonedForm(int number) : Form("ButtonedForm") {
        SetCaption("Tarnvel buttons " + std::to_string(number));
        SetClientSize(4500, 3000);
        Move(1500, 1500);
        // a colour no earlier form had
        SetBackColor(static_cast<runtime::Color>(0x101010 + number * 0x010203));
        for (int index = 0; index < kButtons; ++index) {
            auto& button = Add<runtime::CommandButton>("button" + std::to_string(index));
            button.Move(150 + index * 1050, 300, 900, 450);
            button.SetCaption("Button " + std::to_string(index));
        }
    }
};

// Shows a new form until the toolkit has painted it, and unloads it.
void ShowAndUnloadOneForm(int number) {
    ButtonedForm form(number);
    form.Show();
    QWidget* window = form.Impl().window;
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
        << "form " << number << " was never shown";
    QCoreApplication::processEvents();  // its paint
    form.Unload();
}

TEST(ButtonedFormsOnX11, ManyColouredFormsWithButtonsLeaveTheHeapFlat) {
    int number = 0;
    // The first forms fill what the toolkit keeps once (fonts, the style's looks).
    for (; number < 30; ++number) ASSERT_NO_FATAL_FAILURE(ShowAndUnloadOneForm(number));
    runtimex11::WaitUntil([] { return false; }, 500);
    const size_t before = testsupport::LiveHeapBytes();

    constexpr int kForms = 400;
    for (int shown = 0; shown < kForms; ++shown, ++number) ASSERT_NO_FATAL_FAILURE(ShowAndUnloadOneForm(number));
    runtimex11::WaitUntil([] { return false; }, 500);
    // A kept name is a string of about fifty characters and its entry:
    // well over a hundred bytes a button. The toolkit's own garbage is far less.
    const size_t keptNamesAtLeast = size_t(kForms) * kButtons * 120;
    const size_t now = testsupport::LiveHeapBytes();
    const size_t grown = now > before ? now - before : 0;
    EXPECT_LT(grown, keptNamesAtLeast / 4) << "the heap grew by " << grown << " bytes over " << kForms << " forms";
}

}  // namespace
