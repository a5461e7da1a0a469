/*
 * Gives GUI tests a main window to act on and turns the pictures it holds into plain arrays that
 * can be compared. The fixture puts the window up before a test and takes it down afterwards. The
 * desktop can be painted with a pattern that depends on nothing but the position, so a test can
 * work out the colour it expects at a point instead of keeping reference images.
 */
#pragma once
// A loaded and shown main window on the 1024 x 768 test desktop, and ways to
// read the pixels of a picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/test_desktop.h"
#include "gdi/gdi.h"
#include "ole/picture.h"
#include "shell/main_window.h"
#include "support/gui_test.h"

namespace shelltest {

// The colours of a picture's bitmap as 0x00BBGGRR, row by row.
struct PicturePixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> colours;
    // There is no bounds check. At width 1024, At(1, 2) reads index 2049.
    uint32_t At(int32_t x, int32_t y) const { return colours[static_cast<size_t>(y) * width + x]; }
    bool operator==(const PicturePixels&) const = default;
};

inline PicturePixels ReadPicture(const ole::PictureRef& picture) {
    PicturePixels result;
    gdi::PixelBuffer buffer;
    // An empty or unreadable picture comes back as 0 x 0 with no colours, so check the width
    // before calling At.
    if (!picture || !gdi::GetBitmapPixels(picture.Handle(), buffer)) return result;
    result.width = buffer.width;
    result.height = buffer.height;
    result.colours.reserve(static_cast<size_t>(buffer.width) * buffer.height);
    const int bytes = gdi::BytesPerPixel(buffer.format);
    for (int32_t y = 0; y < buffer.height; ++y) {
        const uint8_t* row = buffer.Row(y);
        for (int32_t x = 0; x < buffer.width; ++x) {
            const uint8_t* pixel = row + x * bytes;
            // An indexed pixel is one byte that selects a palette entry; the other formats are
            // read as blue, green, red.
            if (buffer.format == gdi::PixelFormat::Indexed8) {
                const gdi::PALETTEENTRY& entry = buffer.colours[pixel[0]];
                result.colours.push_back(gdi::RGB(entry.peRed, entry.peGreen, entry.peBlue));
            } else {
                result.colours.push_back(gdi::RGB(pixel[2], pixel[1], pixel[0]));
            }
        }
    }
    return result;
}

// A dark pattern (every channel below 0x80), so the light-grey stamp shows.
inline gdi::COLORREF PatternAt(int32_t x, int32_t y) {
    return gdi::RGB(static_cast<uint8_t>((x * 7 + y) & 0x7F), static_cast<uint8_t>((y * 5) & 0x7F),
                    static_cast<uint8_t>(((x + y) * 3) & 0x7F));
}

inline void PaintPattern(display::TestDesktop& desktop) {
    for (int32_t y = 0; y < desktop.Height(); ++y) {
        for (int32_t x = 0; x < desktop.Width(); ++x) desktop.Paint(x, y, PatternAt(x, y));
    }
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = display::CurrentTestDesktop();
        ASSERT_NE(desktop, nullptr) << "the gui tests run on the test desktop";
        form = std::make_unique<tarnvel::MainWindow>();
        form->Load();
        form->Show();
        testsupport::ProcessEvents();
    }

    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when form may still be null.
        if (form) form->Unload();
        form.reset();
        testsupport::ProcessEvents();
    }

    display::TestDesktop* desktop = nullptr;
    std::unique_ptr<tarnvel::MainWindow> form;
};

}  // namespace shelltest
