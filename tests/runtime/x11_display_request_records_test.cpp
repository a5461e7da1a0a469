// The toolkit sends every window title through its Xlib display as well as
// through xcb, and Xlib keeps a record of each such request until it next
// hears a reply. A long session changes titles thousands of times: those
// records must not pile up in the heap.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <cstddef>
#include <string>

#include "runtime/detail/form_impl.h"
#include "runtime/form.h"
#include "support/live_heap.h"
#include "x11_session.h"

namespace {

using testsupport::LiveHeapBytes;

class TitledForm : public runtime::Form {
public:
    TitledForm() : Form("TitledForm") {
        SetCaption("Tarnvel title test");
        SetClientSize(4500, 3000);
        Move(1500, 1500);
    }
};

TEST(DisplayRequestRecordsOnX11, ManyTitleChangesLeaveTheHeapFlat) {
    TitledForm form;
    form.Show();
    QWidget* window = form.Impl().window;
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return window->isActiveWindow(); }));
    // The first titles fill what the toolkit caches once (fonts, atoms, buffers).
    for (int change = 0; change < 200; ++change) form.SetCaption("Tarnvel warm-up " + std::to_string(change));
    runtimex11::WaitUntil([] { return false; }, 1500);
    const size_t before = LiveHeapBytes();

    constexpr size_t kChanges = 20000;
    for (size_t change = 0; change < kChanges; ++change) {
        form.SetCaption("Tarnvel title " + std::to_string(change));
        // the window manager's answers are read as they come, as in a session
        if (change % 100 == 0) QCoreApplication::processEvents();
    }
    // A record is at least a sequence number and a link: kept, they would
    // come to several hundred KiB; the toolkit's own garbage is far less.
    const size_t keptRecordsAtLeast = kChanges * (sizeof(unsigned long) + sizeof(void*));
    size_t grown = 0;
    const bool flat = runtimex11::WaitUntil(
        [&] {
            const size_t now = LiveHeapBytes();
            grown = now > before ? now - before : 0;
            return grown < keptRecordsAtLeast / 4;
        },
        10000);
    EXPECT_TRUE(flat) << "the heap grew by " << grown << " bytes over " << kChanges << " title changes";
    form.Unload();
}

}  // namespace
