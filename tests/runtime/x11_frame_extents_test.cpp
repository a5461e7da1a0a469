// Resize and the window manager's frame: the frame's size arrives after the
// window is shown, and Resize runs again once it is known, so the last Resize
// a form saw had the outer size the window really has (xwininfo's judgement).

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

#include "runtime/detail/form_impl.h"
#include "runtime/form.h"
#include "x11_session.h"

namespace {

class ResizeWatchingForm : public runtime::Form {
public:
    ResizeWatchingForm() : Form("ResizeWatchingForm") {
        SetCaption("Tarnvel frame extents test");
        SetClientSize(4500, 3000);
        Move(3000, 1500);
        OnResize = [this] { widthsSeen.push_back(Width()); };
    }
    std::vector<float> widthsSeen;
};

// Framed: the outer size on the screen is more than the client area.
bool Framed(const ResizeWatchingForm& form) { return form.Width() > form.ScaleWidth(); }

TEST(FrameExtentsOnX11, ResizeRunsAgainOnceTheFrameIsKnown) {
    // A fresh kind of window each time: nothing learned from an earlier one.
    for (int16_t borderStyle : {runtime::FormBorderSizable, runtime::FormBorderFixedSingle}) {
        SCOPED_TRACE(borderStyle);
        auto form = std::make_unique<ResizeWatchingForm>();
        form->SetBorderStyle(borderStyle);
        form->Show();
        QWidget* window = form->Impl().window;
        ASSERT_TRUE(runtimex11::WaitUntil([&] { return window->isActiveWindow(); }));
        ASSERT_TRUE(runtimex11::WaitUntil([&] { return Framed(*form); }, 3000)) << "openbox drew no frame";
        // The Resize that follows the frame's news is queued behind it.
        const bool sawFramedSize = runtimex11::WaitUntil(
            [&] { return !form->widthsSeen.empty() && form->widthsSeen.back() == form->Width(); }, 2000);
        ASSERT_FALSE(form->widthsSeen.empty());
        EXPECT_TRUE(sawFramedSize) << "the last Resize saw " << form->widthsSeen.back() << " twips, the window is "
                                   << form->Width();
        form.reset();
        runtimex11::WaitUntil([] { return false; }, 50);
    }
}

}  // namespace
