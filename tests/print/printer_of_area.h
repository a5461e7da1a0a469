#pragma once
// A printer of a given printable area and pictures of a given size, for the
// rules that lay out a page: they read sizes and paint, nothing more.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/runtime_error.h"
#include "ole/picture.h"
#include "runtime/printer.h"
#include "runtime/units.h"

namespace printtest {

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

inline ole::PictureRef PictureOfSize(int32_t width, int32_t height) {
    return ole::PictureRef::Adopt(new SizedPicture(width, height));
}

// A printer whose printable area is portraitWidth x portraitHeight HIMETRIC
// upright and the same turned in landscape. It records what the rule asks,
// the end of its job included.
class PrinterOfArea final : public runtime::PrinterObject {
public:
    PrinterOfArea(float portraitWidth, float portraitHeight, int16_t scaleMode)
        : portraitWidth_(portraitWidth), portraitHeight_(portraitHeight), scaleMode_(scaleMode) {}

    struct Painted {
        float x, y, width, height;
    };
    std::vector<int16_t> orientationsSet;
    std::vector<Painted> painted;
    bool failPainting = false;
    std::vector<std::string> jobEnds;  // "EndDoc" or "KillDoc", in the order asked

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
        return runtime::ConvertScale(width, from, to, kTwipsPerDot);
    }
    float ScaleY(float height, int16_t from, int16_t to) override {
        return runtime::ConvertScale(height, from, to, kTwipsPerDot);
    }
    void PaintPicture(const ole::PictureRef&, float, float) override { ADD_FAILURE() << "painted without a size"; }
    void PaintPicture(const ole::PictureRef&, float x, float y, float width, float height) override {
        if (failPainting) throw platform::RuntimeError(482, "Tarnvel", "Printer error");
        painted.push_back({x, y, width, height});
    }
    void EndDoc() override { jobEnds.push_back("EndDoc"); }
    void KillDoc() noexcept override { jobEnds.push_back("KillDoc"); }

    // A length the rule printed, in HIMETRIC.
    double Himetric(float length) const { return runtime::ConvertScale(length, scaleMode_, 8, kTwipsPerDot); }

private:
    float FromHimetric(float length) const { return runtime::ConvertScale(length, 8, scaleMode_, kTwipsPerDot); }

    float portraitWidth_, portraitHeight_;
    int16_t scaleMode_;
    int16_t orientation_ = 1;
};

}  // namespace printtest
