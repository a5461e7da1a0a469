// The fit rule of "Print (page size)" on a printer of a given printable
// area: the page turned to suit the picture first, then the picture scaled
// to the printable width or height with its proportions kept.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "numbers/runtime_error.h"
#include "ole/picture.h"
#include "print/print_picture_to_fit_page.h"
#include "runtime/printer.h"
#include "runtime/units.h"

namespace tarnvel {
namespace {

constexpr double kTwipsPerDot = 2.4;  // a 600-dot-per-inch printer

// A picture of a given HIMETRIC size over a 1 x 1 bitmap: the rule reads only the size.
class SizedPicture final : public ole::IPictureDisp {
public:
    SizedPicture(int32_t width, int32_t height) : width_(width), height_(height) {}
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    ole::HRESULT QueryInterface(const ole::GUID&, void** out) override {
        *out = nullptr;
        return ole::E_NOINTERFACE;
    }
    gdi::HBITMAP Handle() const override { return gdi::HBITMAP(1); }
    gdi::HPALETTE hPal() const override { return {}; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

private:
    int32_t width_, height_;
    uint32_t references_ = 1;
};

ole::PictureRef PictureOfSize(int32_t width, int32_t height) {
    return ole::PictureRef::Adopt(new SizedPicture(width, height));
}

// A printer whose printable area is portraitWidth x portraitHeight HIMETRIC
// upright and the same turned in landscape. It records what the rule asks.
class PrinterOfArea final : public runtime::PrinterObject {
public:
    PrinterOfArea(float portraitWidth, float portraitHeight, int16_t scaleMode)
        : portraitWidth_(portraitWidth), portraitHeight_(portraitHeight), scaleMode_(scaleMode) {}

    struct Painted {
        float x, y, width, height;
    };
    struct Conversion {
        char axis;
        float value;
        int16_t from, to;
    };
    std::vector<int16_t> orientationsSet;
    std::vector<Painted> painted;
    std::vector<Conversion> conversions;
    bool failPainting = false;

    int16_t Orientation() const override { return orientation_; }
    void SetOrientation(int16_t orientation) override {
        orientationsSet.push_back(orientation);
        orientation_ = orientation;
    }
    int16_t ScaleMode() const override { return scaleMode_; }
    void SetScaleMode(int16_t scaleMode) override { scaleMode_ = scaleMode; }
    float ScaleWidth() override { return FromHimetric(orientation_ == 1 ? portraitWidth_ : portraitHeight_); }
    float ScaleHeight() override { return FromHimetric(orientation_ == 1 ? portraitHeight_ : portraitWidth_); }
    float ScaleX(float width, int16_t from, int16_t to) override {
        conversions.push_back({'X', width, from, to});
        return runtime::ConvertScale(width, from, to, kTwipsPerDot);
    }
    float ScaleY(float height, int16_t from, int16_t to) override {
        conversions.push_back({'Y', height, from, to});
        return runtime::ConvertScale(height, from, to, kTwipsPerDot);
    }
    void PaintPicture(const ole::PictureRef&, float, float) override { ADD_FAILURE() << "painted without a size"; }
    void PaintPicture(const ole::PictureRef&, float x, float y, float width, float height) override {
        if (failPainting) throw platform::RuntimeError(482, "Tarnvel", "Printer error");
        painted.push_back({x, y, width, height});
    }
    void EndDoc() override { ADD_FAILURE() << "the job ends on the runtime's Printer, not on the one given"; }

    // A length the rule printed, in HIMETRIC.
    double Himetric(float length) const { return runtime::ConvertScale(length, scaleMode_, 8, kTwipsPerDot); }

private:
    float FromHimetric(float length) const { return runtime::ConvertScale(length, 8, scaleMode_, kTwipsPerDot); }

    float portraitWidth_, portraitHeight_;
    int16_t scaleMode_;
    int16_t orientation_ = 1;
};

struct FitCase {
    std::string name;
    float portraitWidth, portraitHeight;  // printable area upright, HIMETRIC
    int32_t pictureWidth, pictureHeight;  // HIMETRIC
    int16_t scaleMode;
    int16_t orientation;                  // chosen
    double printedWidth, printedHeight;   // HIMETRIC
};

class FitToPage : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToPage, TurnsThePageAndFillsTheWidthOrTheHeight) {
    const FitCase& fit = GetParam();
    PrinterOfArea printer(fit.portraitWidth, fit.portraitHeight, fit.scaleMode);
    PrintPictureToFitPage(printer, PictureOfSize(fit.pictureWidth, fit.pictureHeight));

    ASSERT_EQ(printer.orientationsSet, std::vector<int16_t>{fit.orientation}) << "set once, before anything is read";
    ASSERT_EQ(printer.painted.size(), 1u);
    const PrinterOfArea::Painted& painted = printer.painted[0];
    EXPECT_EQ(painted.x, 0);
    EXPECT_EQ(painted.y, 0);
    EXPECT_NEAR(printer.Himetric(painted.width), fit.printedWidth, 0.05);
    EXPECT_NEAR(printer.Himetric(painted.height), fit.printedHeight, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    PrintableAreas, FitToPage,
    ::testing::Values(
        // 250 mm x 180 mm turned, a picture twice as wide as high: ratio 2 >= 1.39.
        FitCase{"WideOnLandscapeFillsTheWidth", 18000, 25000, 20000, 10000, 1, 2, 25000, 12500},
        // 180 mm x 250 mm, a picture half as wide as high: ratio 0.5 < 0.72.
        FitCase{"TallOnPortraitFillsTheHeight", 18000, 25000, 10000, 20000, 1, 1, 12500, 25000},
        FitCase{"SquareIsPortrait", 18000, 25000, 5000, 5000, 1, 1, 18000, 18000},
        FitCase{"AHairWiderThanHighIsLandscape", 18000, 25000, 10001, 10000, 1, 2, 18000 * 10001.0 / 10000, 18000},
        FitCase{"InPrinterPixels", 18000, 25000, 20000, 10000, 3, 2, 25000, 12500},
        FitCase{"InHimetric", 18000, 25000, 10000, 20000, 8, 1, 12500, 25000},
        FitCase{"RatioOfThePageFillsBoth", 18000, 25000, 25000, 18000, 8, 2, 25000, 18000}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(FitToPageRule, EqualRatiosTakeTheWidthBranch) {
    // In HIMETRIC nothing is rounded, so the ratios are exactly equal.
    PrinterOfArea printer(18000, 25000, 8);
    PrintPictureToFitPage(printer, PictureOfSize(25000, 18000));
    // The printable area read (X then Y), then the width branch: X of the printable width first.
    ASSERT_EQ(printer.conversions.size(), 4u);
    EXPECT_EQ(printer.conversions[0].axis, 'X');
    EXPECT_EQ(printer.conversions[1].axis, 'Y');
    EXPECT_EQ(printer.conversions[2].axis, 'X');
    EXPECT_EQ(printer.conversions[2].value, 25000);
    EXPECT_EQ(printer.conversions[2].from, 8);
    EXPECT_EQ(printer.conversions[3].axis, 'Y');
}

TEST(FitToPageRule, TheHeightBranchScalesTheWidthFromThePrintableHeight) {
    PrinterOfArea printer(18000, 25000, 8);
    PrintPictureToFitPage(printer, PictureOfSize(10000, 20000));
    ASSERT_EQ(printer.conversions.size(), 4u);
    EXPECT_EQ(printer.conversions[2].axis, 'Y');
    EXPECT_EQ(printer.conversions[2].value, 25000);
    EXPECT_EQ(printer.conversions[3].axis, 'X');
    EXPECT_EQ(printer.conversions[3].value, 12500);
}

TEST(FitToPageRule, APictureWithNoWidthOrHeightOrNoneAtAllRaisesBeforeAnythingIsPainted) {
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {5000, 0}, {0, 5000}}) {
        PrinterOfArea printer(18000, 25000, 1);
        EXPECT_THROW(PrintPictureToFitPage(printer, PictureOfSize(width, height)), platform::RuntimeError)
            << width << " x " << height;
        EXPECT_TRUE(printer.painted.empty());
    }
    PrinterOfArea printer(18000, 25000, 1);
    EXPECT_THROW(PrintPictureToFitPage(printer, ole::PictureRef()), platform::RuntimeError);
    EXPECT_TRUE(printer.orientationsSet.empty());
    EXPECT_TRUE(printer.painted.empty());
}

TEST(FitToPageRule, APrinterWithNoPrintableHeightRaisesInsteadOfDividingByZero) {
    PrinterOfArea printer(18000, 0, 8);
    try {
        PrintPictureToFitPage(printer, PictureOfSize(10000, 20000));
        ADD_FAILURE() << "no failure raised";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 11);
    }
    EXPECT_TRUE(printer.painted.empty());
}

// A page that was not painted is not reported as printed.
TEST(FitToPageRule, AFailureWhilePaintingReachesTheCommand) {
    PrinterOfArea printer(18000, 25000, 1);
    printer.failPainting = true;
    EXPECT_THROW(PrintPictureToFitPage(printer, PictureOfSize(20000, 10000)), platform::RuntimeError);
    EXPECT_EQ(printer.orientationsSet, std::vector<int16_t>{2});
}

}  // namespace
}  // namespace tarnvel
