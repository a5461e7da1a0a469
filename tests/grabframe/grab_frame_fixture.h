#pragma once
// A shown main window on the 1024 x 768 test desktop (15 twips a pixel),
// painted with a known pattern, and the grab frame host wired into it the
// way the program wires it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/test_desktop.h"
#include "gdi/gdi.h"
#include "grabframe/grab_frame_host.h"
#include "main_window_with_frame.h"
#include "ole/picture.h"
#include "shell/main_window.h"
#include "support/gui_test.h"

namespace grabframetest {

inline gdi::COLORREF PatternAt(int32_t x, int32_t y) {
    return gdi::RGB(static_cast<uint8_t>((x * 5 + y) & 0x7F), static_cast<uint8_t>((y * 3) & 0x7F),
                    static_cast<uint8_t>(((x / 8 + y / 8) * 9) & 0x7F));
}

class GrabFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = display::CurrentTestDesktop();
        ASSERT_NE(desktop, nullptr) << "the gui tests run on the test desktop";
        desktop->SetCanShapeWindows(true);
        for (int32_t y = 0; y < desktop->Height(); ++y) {
            for (int32_t x = 0; x < desktop->Width(); ++x) desktop->Paint(x, y, PatternAt(x, y));
        }
        OpenMainWindowWithGrabFrame(main, host);
    }

    void TearDown() override {
        CloseMainWindowWithGrabFrame(main, host);
    }

    tarnvel::GrabFrame& OpenFrame() {
        host->ShowGrabFrame();
        testsupport::ProcessEvents();
        tarnvel::GrabFrame* frame = host->Frame();
        EXPECT_NE(frame, nullptr);
        return *frame;
    }

    display::TestDesktop* desktop = nullptr;
    std::unique_ptr<tarnvel::MainWindow> main;
    std::unique_ptr<tarnvel::GrabFrameHost> host;
};

// The colours of a picture as 0x00BBGGRR, row by row.
struct PicturePixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> colours;
    uint32_t At(int32_t x, int32_t y) const { return colours[static_cast<size_t>(y) * width + x]; }
};

inline PicturePixels ReadPicture(const ole::PictureRef& picture) {
    PicturePixels result;
    const testsupport::PixelSize size = testsupport::PictureSize(picture);
    result.width = size.width;
    result.height = size.height;
    for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) result.colours.push_back(testsupport::PicturePixel(picture, x, y));
    }
    return result;
}

}  // namespace grabframetest
