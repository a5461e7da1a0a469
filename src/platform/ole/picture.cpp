// The picture object: a bitmap, an optional palette, its HIMETRIC size, and a
// reference count. As owner it deletes both handles with its last Release.
#include <new>

#include "ole/picture.h"

namespace ole {
namespace {

// Raised by the constructor and lowered by the destructor, so a creation that fails before a
// Picture exists leaves it unchanged.
int32_t livePictures = 0;

class Picture final : public IPictureDisp {
public:
    Picture(gdi::HBITMAP bitmap, gdi::HPALETTE palette, bool own, int32_t width, int32_t height)
        : bitmap_(bitmap), palette_(palette), own_(own), width_(width), height_(height) {
        ++livePictures;
    }

    uint32_t AddRef() override { return ++references_; }

    uint32_t Release() override {
        // The new count is kept in a local because references_ no longer exists once the object
        // has deleted itself.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IPictureDisp || iid == IID_IDispatch || iid == IID_IUnknown) {
            *out = static_cast<IPictureDisp*>(this);
            // The pointer handed out is a further reference, which the caller must give back with
            // Release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    gdi::HBITMAP Handle() const override { return bitmap_; }
    gdi::HPALETTE hPal() const override { return palette_; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

private:
    // Private, so that outside code cannot delete a picture and has to go through Release.
    ~Picture() override {
        if (own_) {
            gdi::DeleteObject(bitmap_);
            if (palette_) gdi::DeleteObject(palette_);
        }
        --livePictures;
    }

    // Starts at one for the creator: OleCreatePictureIndirect passes that reference on without
    // AddRef, and PictureRef::Adopt can take it over.
    uint32_t references_ = 1;
    gdi::HBITMAP bitmap_;
    gdi::HPALETTE palette_;
    bool own_;
    int32_t width_;
    int32_t height_;
};

// Handles given to own that no picture took: freed, so that nothing leaks.
void FreeUnclaimed(gdi::HBITMAP bitmap, gdi::HPALETTE palette) {
    if (bitmap) gdi::DeleteObject(bitmap);
    if (palette) gdi::DeleteObject(palette);
}

}  // namespace

HRESULT OleCreatePictureIndirect(const PICTDESC* description, const GUID& iid, bool own, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!description || description->cbSizeofstruct != sizeof(PICTDESC) || description->picType != PICTYPE_BITMAP) {
        return E_INVALIDARG;
    }
    const gdi::HBITMAP bitmap(description->hbitmap);
    const gdi::HPALETTE palette(description->hpal);
    const bool supported = iid == IID_IDispatch || iid == IID_IPictureDisp || iid == IID_IUnknown;
    gdi::BITMAP size;
    const bool bitmapAlive = gdi::GetObjectA(bitmap, sizeof size, &size) == int32_t(sizeof size);
    gdi::PALETTEENTRY entries[256];
    uint32_t count = 0;
    // A null palette is accepted; for any other, the call only tests the handle, as entries and
    // count are not used afterwards.
    const bool paletteUsable = !palette || gdi::GetBitmapPalette(palette, entries, count);
    if (!supported || !bitmapAlive || !paletteUsable) {
        // With own set, the handles are consumed even on this failure, so the caller must not free
        // them again. One that failed its check is replaced by a null handle, which FreeUnclaimed
        // skips.
        if (own) FreeUnclaimed(bitmapAlive ? bitmap : gdi::HBITMAP(), paletteUsable ? palette : gdi::HPALETTE());
        return supported ? E_INVALIDARG : E_NOINTERFACE;
    }
    // The size is converted once, here: 96 pixels at 96 dots per inch are stored as 2540, and a
    // later SetScreenDpi does not change them.
    auto* picture = new (std::nothrow)
        Picture(bitmap, palette, own, PixelsToHimetricX(size.bmWidth), PixelsToHimetricY(size.bmHeight));
    if (!picture) {
        if (own) FreeUnclaimed(bitmap, palette);
        return E_OUTOFMEMORY;
    }
    *out = static_cast<IPictureDisp*>(picture);
    return S_OK;
}

int32_t CountLivePictures() { return livePictures; }

}  // namespace ole
