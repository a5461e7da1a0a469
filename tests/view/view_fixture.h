#pragma once
// The main window, loaded and shown on the 1024 x 768 test desktop, with the
// view's commands and mouse handling connected; ways to put a known image
// into the view and to read pictures back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "display/test_desktop.h"
#include "gdi/gdi.h"
#include "ole/picture.h"
#include "shell/main_window.h"
#include "support/bitmap_pixels.h"
#include "support/gui_test.h"
#include "view/border_toggle.h"
#include "view/clear_view.h"
#include "view/reset_view.h"
#include "view/view_mouse.h"
#include "view/zoom.h"

namespace viewtest {

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr float kTwipsPerPixel = 15;

using testsupport::Pixels;
using testsupport::ReadBitmap;
using testsupport::ReadPicture;
using testsupport::ReadSurface;

inline Pixels MakePixels(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colourAt) {
    Pixels pixels{width, height, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels.colours.push_back(colourAt(x, y));
    return pixels;
}

inline ole::PictureRef PictureOf(const Pixels& pixels) {
    return testsupport::MakePicture(pixels.width, pixels.height,
                                    [&pixels](int32_t x, int32_t y) { return gdi::COLORREF(pixels.At(x, y)); });
}

// A smooth gradient with a fine checker on top: resampling changes it visibly.
inline uint32_t PatternColour(int32_t x, int32_t y) {
    const auto red = static_cast<uint8_t>((x * 5 + y * 2) & 0xFF);
    const auto green = static_cast<uint8_t>(((x + y) % 2) ? 40 : 200);
    const auto blue = static_cast<uint8_t>((y * 7) & 0xFF);
    return gdi::RGB(red, green, blue);
}

inline int32_t LargestChannelDifference(uint32_t a, uint32_t b) {
    int32_t largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        largest = std::max(largest, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
    }
    return largest;
}

using testsupport::CountLive;
using testsupport::LiveCounts;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = display::CurrentTestDesktop();
        ASSERT_NE(desktop, nullptr) << "the gui tests run on the test desktop";
        for (int32_t y = 0; y < desktop->Height(); ++y)
            for (int32_t x = 0; x < desktop->Width(); ++x) desktop->Paint(x, y, PatternColour(x, y));
        form = std::make_unique<tarnvel::MainWindow>();
        ConnectViewCommands();
        form->Load();
        form->Show();
        testsupport::ProcessEvents();
    }

    void TearDown() override {
        if (form) form->Unload();
        mouse.reset();
        form.reset();
        testsupport::ProcessEvents();
    }

    // The main window's command table binds these rows once the view lands
    // in it; until then the test binds them the same way.
    void ConnectViewCommands() {
        tarnvel::MainWindow* main = form.get();
        auto bindIfFree = [](std::function<void()>& slot, std::function<void()> command) {
            if (!slot) slot = std::move(command);
        };
        bindIfFree(main->clearIcon.OnClick, [main] { tarnvel::ClearView(main->View()); });
        bindIfFree(main->showBorderItem.OnClick, [main] { tarnvel::ToggleBorder(main->View(), main->showBorderItem); });
        bindIfFree(main->resetItem.OnClick, [main] { tarnvel::ResetView(main->View()); });
        bindIfFree(main->zoomMinus50Item.OnClick, [main] { tarnvel::ZoomMinus50(main->View()); });
        bindIfFree(main->zoomMinus25Item.OnClick, [main] { tarnvel::ZoomMinus25(main->View()); });
        bindIfFree(main->zoom25Item.OnClick, [main] { tarnvel::Zoom25(main->View()); });
        bindIfFree(main->zoom50Item.OnClick, [main] { tarnvel::Zoom50(main->View()); });
        bindIfFree(main->zoom100Item.OnClick, [main] { tarnvel::Zoom100(main->View()); });
        if (!main->pictureView.OnMouseDown) {
            mouse = std::make_unique<tarnvel::ViewMouse>(*main, main->View(),
                                                         tarnvel::TipsPanel{main->tipsPanel, main->tipsText});
            mouse->Connect();
        }
    }

    // What a grab leaves: the picture at the grab's place in pictureView, the same
    // image in originalGrab and sizeMaster, and the grab's size in twips.
    void LoadGrab(const Pixels& pixels) {
        form->pictureView.SetBorderStyle(form->showBorderItem.Checked() ? 1 : 0);
        form->View().ShowGrab(PictureOf(pixels), {static_cast<int32_t>(pixels.width * kTwipsPerPixel),
                                                  static_cast<int32_t>(pixels.height * kTwipsPerPixel)});
        testsupport::ProcessEvents();
    }
    // The grab as it is, with another size to keep in a proportional stretch.
    void SetGrabSize(int32_t width, int32_t height) { form->View().ShowGrab(form->originalGrab.Picture(), {width, height}); }

    // A press, a move and a release of the button on the window's background.
    void DragOnBackground(float fromX, float fromY, float toX, float toY, int button = runtime::LeftButton) {
        testsupport::MoveOnForm(*form, fromX, fromY);
        testsupport::PressOnForm(*form, fromX, fromY, button);
        testsupport::MoveOnForm(*form, toX, toY);
        testsupport::ReleaseOnForm(*form, toX, toY, button);
    }

    tarnvel::ImageView& View() { return form->View(); }

    display::TestDesktop* desktop = nullptr;
    std::unique_ptr<tarnvel::MainWindow> form;
    std::unique_ptr<tarnvel::ViewMouse> mouse;
};

}  // namespace viewtest
