// The view at 200 % (192 DPI, 7.5 twips a pixel): the whole-screen grab keeps
// every pixel of the screen, and zoom steps and Reset come out in the same
// device pixels as at 96 DPI.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/display_scale.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

constexpr uint32_t kStampColour = 0x00E0E0E0;

class DevicePixelsAt192Dpi : public ViewTest {
protected:
    void SetUp() override {
        saved_ = runtime::CurrentDisplayScale();
        runtime::SetDisplayScale(runtime::DisplayScale(192, 1));
        ViewTest::SetUp();
    }
    void TearDown() override {
        ViewTest::TearDown();
        runtime::SetDisplayScale(saved_);
    }
    void Choose(const std::string& name) {
        runtime::MenuItem* item = form->imageMenu.Find(name);
        ASSERT_NE(item, nullptr) << name;
        testsupport::ChooseMenu(*item);
    }

private:
    runtime::DisplayScale saved_;
};

TEST_F(DevicePixelsAt192Dpi, TheWholeScreenGrabKeepsEveryPixelOfTheScreen) {
    form->GrabWholeScreen();
    testsupport::ProcessEvents();
    // 7.5 twips a pixel, not 8: 1024 x 768 pixels, not 960 x 720.
    EXPECT_FLOAT_EQ(View().Grab().width, 1024 * 7.5f);
    EXPECT_FLOAT_EQ(View().Grab().height, 768 * 7.5f);
    const Pixels kept = ReadPicture(form->originalGrab.Picture());
    ASSERT_EQ(kept.width, 1024);
    ASSERT_EQ(kept.height, 768);
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 1024) << "one image pixel per screen pixel";
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 768);
    int64_t differing = 0, stamp = 0;
    for (int32_t y = 0; y < kept.height; ++y)
        for (int32_t x = 0; x < kept.width; ++x) {
            const uint32_t colour = kept.At(x, y);
            if (colour == kStampColour) {
                ++stamp;
            } else if (LargestChannelDifference(colour, PatternColour(x, y)) > 0 && y < 700) {
                ++differing;
            }
        }
    EXPECT_GT(stamp, 20);
    // Glyph edges of the stamp may blend with the screen; nothing else changes.
    EXPECT_LT(differing, stamp);
}

// The zoom items on grabs of a few sizes: each step's pixels at 192 DPI,
// then the same on a fresh main window at 96 DPI (15 twips a pixel, whole).
class ZoomAt192Dpi : public DevicePixelsAt192Dpi {
protected:
    struct Step {
        int32_t width = 0, height = 0;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> Steps(const Pixels& grab) {
        std::vector<Step> steps;
        LoadGrab(grab);
        for (const char* item : {"zoomMinus50Item", "zoomMinus25Item", "zoom25Item", "zoom50Item", "zoom100Item"}) {
            Choose(item);
            steps.push_back({form->pictureView.ClientWidthPixels(), form->pictureView.ClientHeightPixels()});
            EXPECT_EQ(ReadSurface(form->pictureView).width, steps.back().width) << item;
            EXPECT_EQ(ReadSurface(form->pictureView).height, steps.back().height) << item;
            // A second step of the same item compounds, as at any DPI.
            Choose(item);
            steps.push_back({form->pictureView.ClientWidthPixels(), form->pictureView.ClientHeightPixels()});
            Choose("resetItem");
            EXPECT_EQ(ReadSurface(form->pictureView), grab) << "Reset after " << item << " gives back the grab";
        }
        return steps;
    }
};

TEST_F(ZoomAt192Dpi, StepsGiveTheSameDevicePixelsAsAt96Dpi) {
    const std::vector<Pixels> grabs{MakePixels(41, 29, PatternColour), MakePixels(40, 30, PatternColour),
                                    MakePixels(333, 217, PatternColour), MakePixels(1, 1, PatternColour)};
    std::vector<std::vector<Step>> at192;
    for (const Pixels& grab : grabs) at192.push_back(Steps(grab));

    ViewTest::TearDown();
    runtime::SetDisplayScale(runtime::DisplayScale(96, 1));
    ViewTest::SetUp();
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        const std::vector<Step> at96 = Steps(grabs[i]);
        ASSERT_EQ(at96.size(), at192[i].size());
        for (std::size_t step = 0; step < at96.size(); ++step) {
            EXPECT_EQ(at192[i][step].width, at96[step].width) << grabs[i] << ", step " << step;
            EXPECT_EQ(at192[i][step].height, at96[step].height) << grabs[i] << ", step " << step;
        }
    }
}

}  // namespace
}  // namespace viewtest
