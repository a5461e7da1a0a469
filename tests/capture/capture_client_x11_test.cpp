// CaptureClient on a real X server with a window manager: a form with a menu
// bar gives the client area below the bar, the very pixels ImageMagick's
// import sees there, and nothing of the bar or the frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "capture/capture_methods.h"
#include "e2e/outside_programs.h"
#include "runtime/detail/form_impl.h"
#include "runtime/form.h"
#include "runtime/menu.h"
#include "support/gui_test.h"
#include "runtime/x11_session.h"

namespace {

constexpr uint32_t kBackColour = 0x00336699;  // 0x00BBGGRR: no menu bar or frame is drawn in it

class MenuForm : public runtime::Form {
public:
    MenuForm() : Form("MenuForm") {
        SetCaption("Tarnvel client area test");
        SetBackColor(kBackColour);
        SetClientSize(4500, 3000);
        Move(1500, 1500);
    }
    runtime::MenuItem& fileMenu = AddMenu("fileMenu", "&File");
    runtime::MenuItem& exitItem = fileMenu.Add("exitItem", "E&xit");
};

TEST(CaptureClientOnX11, IsTheClientAreaBelowTheMenuBar) {
    auto form = std::make_unique<MenuForm>();
    form->Show();
    QWidget* window = form->Impl().window;
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return window->isActiveWindow(); }));
    // Painted and framed before anybody reads the screen.
    ASSERT_TRUE(runtimex11::WaitUntil([&] { return form->Height() > form->ScaleHeight() + 150; }, 3000));
    runtimex11::WaitUntil([] { return false; }, 200);

    const ole::PictureRef picture = tarnvel::CaptureClient(*form);
    const testsupport::PixelSize size = testsupport::PictureSize(picture);
    ASSERT_EQ(size.width, 300);   // 4500 twips
    ASSERT_EQ(size.height, 200);  // 3000 twips

    // Where the client area is as an outside tool sees the screen: the box of its colour.
    const std::string scratch = "/tmp/tarnvel-capture-client-" + std::to_string(getpid());
    std::filesystem::create_directories(scratch);
    e2etest::Screenshot shown;
    ASSERT_TRUE(e2etest::TakeScreenshot(scratch, shown));
    std::filesystem::remove_all(scratch);
    const uint32_t backRgb = ((kBackColour & 0xFF) << 16) | (kBackColour & 0xFF00) | ((kBackColour >> 16) & 0xFF);
    int32_t left = shown.width, top = shown.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < shown.height; ++y) {
        for (int32_t x = 0; x < shown.width; ++x) {
            if (shown.At(x, y) != backRgb) continue;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "the client area is not on the screen";
    EXPECT_EQ(right - left + 1, 300);
    EXPECT_EQ(bottom - top + 1, 200);

    int32_t differing = 0;
    for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
            const gdi::COLORREF colour = testsupport::PicturePixel(picture, x, y);
            const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
            if (rgb != shown.At(left + x, top + y)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "the capture is not what lies in the client area";
    EXPECT_EQ(testsupport::PicturePixel(picture, 0, 0), kBackColour) << "the capture starts above the client area";
    form.reset();
}

}  // namespace
