#pragma once
// The reference-counted picture object (IPictureDisp): a bitmap handle, an
// optional palette handle, and its size in HIMETRIC. Created as owner, it frees
// both handles with its last reference.

#include <cstdint>
#include <utility>

#include "gdi/gdi.h"

namespace ole {

#pragma pack(push, 1)
struct PICTDESC {  // the bitmap form: 20 bytes
    uint32_t cbSizeofstruct = 0;
    uint32_t picType = 0;
    uint32_t hbitmap = 0;
    uint32_t hpal = 0;
    uint32_t reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(PICTDESC) == 20);

constexpr uint32_t PICTYPE_BITMAP = 1;

struct GUID {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
    friend bool operator==(const GUID& a, const GUID& b);
};
extern const GUID IID_IUnknown;     // {00000000-0000-0000-C000-000000000046}
extern const GUID IID_IDispatch;    // {00020400-0000-0000-C000-000000000046}
extern const GUID IID_IPictureDisp; // {7BF80981-BF32-101A-8BBB-00AA00300CAB}

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);

class IPictureDisp {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual gdi::HBITMAP Handle() const = 0;
    virtual gdi::HPALETTE hPal() const = 0;
    virtual int32_t Width() const = 0;   // HIMETRIC
    virtual int32_t Height() const = 0;  // HIMETRIC

protected:
    virtual ~IPictureDisp() = default;
};

// Creates a picture from the description; *out receives it with one reference.
HRESULT OleCreatePictureIndirect(const PICTDESC* description, const GUID& iid, bool own, void** out);

// Pixels to HIMETRIC at the screen's DPI (set by the runtime; 96 until then).
void SetScreenDpi(double dotsPerInchX, double dotsPerInchY);
int32_t PixelsToHimetricX(int32_t pixels);
int32_t PixelsToHimetricY(int32_t pixels);

// Pictures alive now: tests show that nothing leaks.
int32_t CountLivePictures();

// An owning reference: one AddRef/Release pair, copyable, null when no picture.
class PictureRef {
public:
    PictureRef() = default;
    static PictureRef Adopt(IPictureDisp* picture) { PictureRef ref; ref.picture_ = picture; return ref; }
    PictureRef(const PictureRef& other) : picture_(other.picture_) { if (picture_) picture_->AddRef(); }
    PictureRef(PictureRef&& other) noexcept : picture_(other.picture_) { other.picture_ = nullptr; }
    PictureRef& operator=(PictureRef other) noexcept { std::swap(picture_, other.picture_); return *this; }
    ~PictureRef() { if (picture_) picture_->Release(); }
    IPictureDisp* get() const { return picture_; }
    IPictureDisp* operator->() const { return picture_; }
    explicit operator bool() const { return picture_ != nullptr; }
    // The picture's bitmap handle, 0 when there is no picture.
    gdi::HBITMAP Handle() const { return picture_ ? picture_->Handle() : gdi::HBITMAP(); }

private:
    IPictureDisp* picture_ = nullptr;
};

}  // namespace ole
