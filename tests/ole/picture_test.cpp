// The picture object: creation, interfaces, ownership, HIMETRIC size.
#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace {

using namespace ole;

// Only the handle values are copied in, so a description owns nothing; whoever creates the picture
// decides who frees them. Left out, the palette is the null handle.
PICTDESC Description(gdi::HBITMAP bitmap, gdi::HPALETTE palette = gdi::HPALETTE()) {
    PICTDESC description;
    description.cbSizeofstruct = 20;
    description.picType = PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    description.hpal = palette.value;
    return description;
}

// The caller has to free this palette or hand it to a picture that owns it, or the count in
// TearDown is off by one.
gdi::HPALETTE SomePalette() {
    gdi::LOGPALETTE record;
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    return gdi::CreatePalette(&record);
}

class PictureTest : public testing::Test {
protected:
    // The counts are a baseline for TearDown, which looks for a change rather than for zero. The
    // dpi is shared state that outlives a test, so it is set here and put back afterwards.
    void SetUp() override {
        SetScreenDpi(96, 96);
        objects_ = gdi::CountLiveObjects().Total();
        pictures_ = CountLivePictures();
    }
    void TearDown() override {
        SetScreenDpi(96, 96);
        // By now the test's own locals are destroyed, so every PictureRef it held has let go
        // before the counting.
        EXPECT_EQ(gdi::CountLiveObjects().Total(), objects_);
        EXPECT_EQ(CountLivePictures(), pictures_);
    }

private:
    int32_t objects_ = 0, pictures_ = 0;
};

TEST_F(PictureTest, AnOwnerFreesItsBitmapAndPaletteWithTheLastReference) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, 100, 50);
    const gdi::HPALETTE palette = SomePalette();
    const PICTDESC description = Description(bitmap, palette);
    void* out = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IDispatch, true, &out), S_OK);
    auto* dispatch = static_cast<IPictureDisp*>(out);
    void* asPicture = nullptr;
    // A successful query adds a reference, so there are two: one from the creation, still held
    // through dispatch, and this one, which Adopt takes over without adding a third.
    ASSERT_EQ(dispatch->QueryInterface(IID_IPictureDisp, &asPicture), S_OK);
    PictureRef picture = PictureRef::Adopt(static_cast<IPictureDisp*>(asPicture));
    EXPECT_EQ(picture.Handle(), bitmap);
    EXPECT_EQ(picture->hPal(), palette);
    EXPECT_EQ(CountLivePictures(), 1);

    // Two less one leaves one, which also shows that Adopt did not add its own.
    EXPECT_EQ(dispatch->Release(), 1u);
    PictureRef second = picture;  // a second box holding it
    picture = PictureRef();
    gdi::BITMAP size;
    // GetObjectA serves as a probe for life: 24, the bytes filled in, while the handle exists, and
    // 0 once it is freed.
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof size, &size), 24) << "still held by the second reference";
    second = PictureRef();
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof size, &size), 0) << "freed with the last reference";
    EXPECT_FALSE(gdi::DeleteObject(palette)) << "the palette went with it";
}

TEST_F(PictureTest, ANonOwnerLeavesItsHandlesAlone) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, 4, 4);
    const PICTDESC description = Description(bitmap);
    void* out = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IPictureDisp, false, &out), S_OK);
    // The adopted temporary dies at the end of this statement and takes the only reference with
    // it.
    PictureRef::Adopt(static_cast<IPictureDisp*>(out));
    // Success shows the bitmap outlived its picture, and it also frees the bitmap, which nobody
    // else would do here.
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

TEST_F(PictureTest, SizeIsInHimetricAtTheScreensDpi) {
    struct Case {
        double dpiX, dpiY;
        int32_t width, height, himetricWidth, himetricHeight;
    };
    // The third case has equal sides but a different dpi on each axis, so swapping the axes or
    // using one dpi for both would fail it.
    const Case cases[] = {{96, 96, 1024, 768, 27093, 20320},  // 1024 x 2540 / 96 = 27093.33
                          {96, 96, 3, 1, 79, 26},             // 79.375 and 26.458
                          {120, 144, 100, 100, 2117, 1764},   // 2116.67 and 1763.89
                          {96, 96, 12, 6, 318, 159}};         // 317.5 -> 318 (even), 158.75 -> 159
    for (const Case& c : cases) {
        SetScreenDpi(c.dpiX, c.dpiY);
        const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, c.width, c.height);
        const PICTDESC description = Description(bitmap);
        void* out = nullptr;
        ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IDispatch, true, &out), S_OK);
        // Scoped to the loop body, so each picture frees its bitmap before the next case changes
        // the dpi.
        const PictureRef picture = PictureRef::Adopt(static_cast<IPictureDisp*>(out));
        EXPECT_EQ(picture->Width(), c.himetricWidth) << c.width;
        EXPECT_EQ(picture->Height(), c.himetricHeight) << c.height;
    }
    EXPECT_EQ(PixelsToHimetricX(0), 0);
    SetScreenDpi(120, 144);
    SetScreenDpi(0, -5);  // nonsense is ignored
    // 120 pixels at 120 dpi are one inch, 2540 hundredths of a millimetre. That holds only if the
    // refused values left the earlier pair in force.
    EXPECT_EQ(PixelsToHimetricX(120), 2540);
    EXPECT_EQ(PixelsToHimetricY(144), 2540);
}

TEST_F(PictureTest, InvalidDescriptionsAndInterfacesAreRefused) {
    // Starts non-null, so the first refusal has to clear it to pass.
    void* out = reinterpret_cast<void*>(uintptr_t(1));
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, 4, 4);
    PICTDESC wrongSize = Description(bitmap);
    wrongSize.cbSizeofstruct = 16;
    PICTDESC wrongType = Description(bitmap);
    wrongType.picType = 3;
    for (const PICTDESC& description : {wrongSize, wrongType}) {
        EXPECT_EQ(OleCreatePictureIndirect(&description, IID_IDispatch, true, &out), E_INVALIDARG);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(OleCreatePictureIndirect(nullptr, IID_IDispatch, true, &out), E_INVALIDARG);
    // The description is wrong too, yet the missing out pointer decides the error.
    EXPECT_EQ(OleCreatePictureIndirect(&wrongSize, IID_IDispatch, true, nullptr), E_POINTER);
    // A malformed description is never trusted with its handles.
    gdi::BITMAP size;
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof size, &size), 24);

    // A well-formed one given to own is owned even when the call fails: nothing leaks.
    const GUID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    // Nothing here keeps the palette's handle; if the failed call left it alive, the count in
    // TearDown would show it.
    const PICTDESC good = Description(bitmap, SomePalette());
    EXPECT_EQ(OleCreatePictureIndirect(&good, other, true, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof size, &size), 0);

    // No bitmap (a capture whose bitmap could not be made): no picture.
    const PICTDESC none = Description(gdi::HBITMAP());
    // Size and type are valid here, so the null bitmap alone causes the refusal.
    EXPECT_EQ(OleCreatePictureIndirect(&none, IID_IDispatch, true, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(PictureTest, QueryInterfaceKnowsItsOwnIdsOnly) {
    const PICTDESC description = Description(gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, 1, 1));
    void* out = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IPictureDisp, true, &out), S_OK);
    const PictureRef picture = PictureRef::Adopt(static_cast<IPictureDisp*>(out));
    // Each query adds a reference that is released at once, so the count is back at one for the
    // checks at the end. The pointer must be the same for all three ids, which is what makes the
    // cast back from void* valid.
    for (const GUID* iid : {&IID_IDispatch, &IID_IPictureDisp, &IID_IUnknown}) {
        void* again = nullptr;
        ASSERT_EQ(picture->QueryInterface(*iid, &again), S_OK);
        EXPECT_EQ(again, picture.get());
        static_cast<IPictureDisp*>(again)->Release();
    }
    const GUID unknown = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};  // IPicture
    // Any non-null value will do: the failed query must overwrite it with null.
    void* none = &out;
    EXPECT_EQ(picture->QueryInterface(unknown, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(picture->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    EXPECT_EQ(picture->AddRef(), 2u);
    EXPECT_EQ(picture->Release(), 1u);
}

}  // namespace
