#pragma once
// A small form with the image view's four boxes in their design settings,
// pictures whose pixels all differ, and ways to read what a box holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/runtime.h"
#include "support/bitmap_pixels.h"
#include "support/gui_test.h"
#include "view/image_view.h"

namespace effectstest {

constexpr runtime::Color kWhite = 0x00FFFFFF;

class ViewForm : public runtime::Form {
public:
    ViewForm() : Form("ViewForm") {
        SetClientSize(12000, 9000);
        for (runtime::PictureBox* box : {&pictureView, &sizeMaster, &turnScratch, &originalGrab}) {
            box->SetBackColor(kWhite);
            box->SetAutoRedraw(true);
        }
        pictureView.Move(240, 600, 2745, 915);
        pictureView.SetBorderStyle(1);
        pictureView.SetAutoSize(true);
        sizeMaster.Move(3960, 4920, 705, 555);
        sizeMaster.SetBorderStyle(1);
        sizeMaster.SetAutoSize(true);
        sizeMaster.SetVisible(false);
        turnScratch.Move(4800, 4920, 615, 615);
        turnScratch.SetScaleMode(runtime::ScalePixels);
        turnScratch.SetVisible(false);
        originalGrab.Move(8640, 6600, 705, 675);
        originalGrab.SetAutoSize(true);
        originalGrab.SetFillStyle(0);
        originalGrab.SetVisible(false);
    }

    runtime::PictureBox& pictureView = Add<runtime::PictureBox>("pictureView");
    runtime::PictureBox& sizeMaster = Add<runtime::PictureBox>("sizeMaster");
    runtime::PictureBox& turnScratch = Add<runtime::PictureBox>("turnScratch");
    runtime::PictureBox& originalGrab = Add<runtime::PictureBox>("originalGrab");
    tarnvel::ImageView view{pictureView, sizeMaster, originalGrab, turnScratch};
};

using testsupport::Pixels;
using testsupport::ReadBitmap;
using testsupport::ReadPicture;
using testsupport::ReadSurface;

// Every pixel tells where it came from: column + 1 in the low 12 bits, row + 1
// above. None is white.
inline uint32_t SourceColour(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + 1) | (static_cast<uint32_t>(y + 1) << 12);
}

inline Pixels Pattern(int32_t width, int32_t height) {
    Pixels pixels{width, height, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels.colours.push_back(SourceColour(x, y));
    return pixels;
}

// The pixels of the result (width x height), each taken from the source at map(x, y).
template <class Map>
Pixels Mapped(const Pixels& source, int32_t width, int32_t height, Map map) {
    Pixels result{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const auto [a, b] = map(x, y);
            result.colours.push_back(source.At(a, b));
        }
    }
    return result;
}

inline ole::PictureRef MakePicture(const Pixels& pixels) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, pixels.width, pixels.height);
    gdi::PixelBuffer buffer;
    if (!bitmap || !gdi::GetBitmapPixels(bitmap, buffer)) {
        ADD_FAILURE() << "no bitmap of " << pixels.width << " x " << pixels.height;
        if (bitmap) gdi::DeleteObject(bitmap);
        return {};
    }
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* row = buffer.Row(y);
        for (int32_t x = 0; x < pixels.width; ++x) {
            const uint32_t colour = pixels.At(x, y);
            row[x * 4 + 0] = static_cast<uint8_t>(colour >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(colour >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(colour);
            row[x * 4 + 3] = 0;
        }
    }
    ole::PICTDESC description{sizeof(ole::PICTDESC), ole::PICTYPE_BITMAP, bitmap.value, 0, 0};
    void* out = nullptr;
    if (ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &out) != ole::S_OK) {
        ADD_FAILURE() << "no picture";
        gdi::DeleteObject(bitmap);
        return {};
    }
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(out));
}

using testsupport::CountLive;
using testsupport::LiveCounts;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<ViewForm>();
        form->Show();
        testsupport::ProcessEvents();
    }

    void TearDown() override {
        EXPECT_EQ(Messages().size(), expectedMessages) << "message boxes shown";
        form->Unload();
        form.reset();
        testsupport::ProcessEvents();
    }

    // What a grab leaves: the same picture in pictureView, originalGrab and sizeMaster, the view shown.
    void LoadGrab(const Pixels& pixels) {
        form->pictureView.SetPicture(MakePicture(pixels));
        form->pictureView.SetVisible(true);
        form->originalGrab.SetPicture(form->pictureView.Image());
        form->sizeMaster.SetPicture(form->pictureView.Image());
        testsupport::ProcessEvents();
    }

    // Every message box is answered and recorded, so that none that a
    // test does not expect can hold it up.
    const std::vector<testsupport::ShownMessage>& Messages() const { return answerer_.Messages(); }

    tarnvel::ImageView& View() { return form->view; }
    runtime::PictureBox& pictureView() { return form->pictureView; }
    runtime::PictureBox& sizeMaster() { return form->sizeMaster; }
    runtime::PictureBox& originalGrab() { return form->originalGrab; }
    runtime::PictureBox& turnScratch() { return form->turnScratch; }

    std::unique_ptr<ViewForm> form;
    size_t expectedMessages = 0;

private:
    testsupport::MessageBoxAnswerer answerer_;
};

struct PictureSize {
    int32_t width;
    int32_t height;
};

inline std::ostream& operator<<(std::ostream& out, const PictureSize& size) {
    return out << size.width << "x" << size.height;
}

// Small pictures with distinct pixels: single rows and columns, even and odd sides.
inline const PictureSize kPictureSizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 2}, {100, 60}, {101, 61}};

}  // namespace effectstest
