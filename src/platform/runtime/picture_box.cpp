#include "runtime/picture_box.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "numbers/numbers.h"
#include "runtime/container.h"
#include "runtime/detail/container_impl.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/printed_line.h"
#include "runtime/detail/qt_support.h"
#include "runtime/detail/surface_image.h"
#include "runtime/units.h"

namespace runtime {

namespace {

constexpr int32_t kLargestSide = 16384;

void CheckScaleMode(int16_t mode) {
    if (mode != ScaleTwips && mode != ScalePixels && mode != ScaleHimetric) {
        throw platform::RuntimeError::InvalidPropertyValue();
    }
}

// A memory dc holding a bitmap for reading, released on every path.
class SourceContext {
public:
    explicit SourceContext(gdi::HBITMAP bitmap) : dc_(gdi::CreateCompatibleDC(gdi::HDC())) {
        // A copy that shares the pixels: the original may be selected elsewhere.
        copy_ = gdi::DuplicateBitmap(bitmap);
        if (dc_ && copy_) previous_ = gdi::SelectObject(dc_, copy_);
    }
    ~SourceContext() {
        if (dc_ && previous_) gdi::SelectObject(dc_, previous_);
        if (dc_) gdi::DeleteDC(dc_);
        if (copy_) gdi::DeleteObject(copy_);
    }
    SourceContext(const SourceContext&) = delete;
    SourceContext& operator=(const SourceContext&) = delete;
    bool Ready() const { return dc_ && copy_ && previous_; }
    gdi::HDC Dc() const { return dc_; }

private:
    gdi::HDC dc_;
    gdi::HBITMAP copy_;
    gdi::HGDIOBJ previous_;
};

struct BitmapSize {
    int32_t width = 0, height = 0;
};

// The run [start, start + extent) (extent may be negative) holds all of [0, limit).
bool Covers(int32_t start, int32_t extent, int32_t limit) {
    const int64_t low = std::min<int64_t>(start, int64_t(start) + extent);
    const int64_t high = std::max<int64_t>(start, int64_t(start) + extent);
    return low <= 0 && high >= limit;
}

// The run [start, start + extent) lies inside [0, limit).
bool Within(int32_t start, int32_t extent, int32_t limit) {
    const int64_t low = std::min<int64_t>(start, int64_t(start) + extent);
    const int64_t high = std::max<int64_t>(start, int64_t(start) + extent);
    return low >= 0 && high <= limit;
}

// Whether memory for a surface of this size can be had now. Asked of the
// system without touching or keeping it: the surface itself is taken when
// the box settles, often never (a grab replaces it whole).
bool FrameCanBeHad(int32_t width, int32_t height) {
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    munmap(memory, bytes);
    return true;
}

BitmapSize SizeOf(gdi::HBITMAP bitmap) {
    gdi::BITMAP record;
    if (gdi::GetObjectA(bitmap, sizeof record, &record) == 0) return {};
    return {record.bmWidth, std::abs(record.bmHeight)};
}

}  // namespace

// ---- the widget ----

class PictureBox::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    ~Impl() override;

    int16_t borderStyle = 1;
    int16_t scaleMode = ScaleTwips;
    bool autoSize = false;
    bool autoRedraw = false;
    int16_t align = 0;
    ole::PictureRef picture;
    Color backColor = SystemColorButtonFace;
    Color foreColor = SystemColorWindowText;
    int16_t fillStyle = 1;
    Color fillColor = 0;
    runtime::Font font;
    float currentX = 0, currentY = 0;
    std::optional<detail::PrintedLine> printedLine;

    gdi::HDC dc;
    gdi::HBITMAP surface;        // 0 while the client area is empty; the client size once settled
    gdi::HGDIOBJ firstSelected;  // what the dc held when it was made
    int32_t clientWidth = 0, clientHeight = 0;

    // Resizing and clearing are settled lazily, since a large surface is
    // often replaced whole right after (a grab sizes the view, then gives
    // it the picture). While stale, the surface may be of an old size (or
    // none); the box shows its top-left keptWidth x keptHeight (none: 0)
    // and BackColor elsewhere. Settle makes the surface so, at the client size.
    bool stale = false;
    int32_t keptWidth = 0, keptHeight = 0;

    bool HasClientArea() const { return clientWidth > 0 && clientHeight > 0; }
    int Border() const { return borderStyle == 1 ? BorderThicknessPixels : 0; }
    int32_t ClientFor(int32_t outer) const { return std::max(0, outer - 2 * Border()); }
    double UnitTwipsX() const { return TwipsPerUnit(scaleMode, detail::TwipsPerPixelX()); }
    double UnitTwipsY() const { return TwipsPerUnit(scaleMode, detail::TwipsPerPixelY()); }
    int32_t ToPixelsX(double units) const {
        return platform::ToInt32(units * UnitTwipsX() / detail::TwipsPerPixelX());
    }
    int32_t ToPixelsY(double units) const {
        return platform::ToInt32(units * UnitTwipsY() / detail::TwipsPerPixelY());
    }

    // A surface of the given size: the old content kept at the top-left
    // when asked, the rest BackColor. Raises 7 and changes nothing when it
    // cannot be had; the memory itself is taken when the box settles.
    void ReplaceSurface(int32_t width, int32_t height, bool keepContent);
    void InstallSurface(gdi::HBITMAP bitmap, int32_t width, int32_t height);
    // The whole client area BackColor from now on.
    void Clear();
    // A cleared surface's memory given back now (pictures may share it).
    void ReleaseSurface();
    // Brings the surface up to what the box shows, at the client size. The
    // top-left coveredWidth x coveredHeight is neither kept nor filled: the
    // caller writes all of it next. False (still stale) without memory.
    bool Settle(int32_t coveredWidth = 0, int32_t coveredHeight = 0);
    void SettleOrRaise(int32_t coveredWidth = 0, int32_t coveredHeight = 0) {
        if (!Settle(coveredWidth, coveredHeight)) throw platform::RuntimeError::OutOfMemory();
    }
    // The surface holds what the box shows.
    void MarkSettled();
    void Repaint();
    // The line Print writes for text in the box's font, kept for the next print of it.
    const detail::PrintedLine& LineFor(const std::string& text);

    void ResizeTo(float newWidth, float newHeight) override;
    void FollowContainer() override;
    double PixelsToScaleX() const override { return detail::TwipsPerPixelX() / UnitTwipsX(); }
    double PixelsToScaleY() const override { return detail::TwipsPerPixelY() / UnitTwipsY(); }
    double ClientOriginX() const override { return Border(); }
    double ClientOriginY() const override { return Border(); }
};

namespace {

class PictureWidget : public detail::ControlWidget {
public:
    PictureWidget(PictureBox::Impl& box, QWidget* parent) : ControlWidget(box, parent), box_(box) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Paints what of area lies outside inner (each pixel once).
    static void FillOutside(QPainter& painter, const QRect& area, const QRect& inner, const QColor& colour) {
        QRegion outside(area);
        outside -= inner;
        for (const QRect& part : outside) painter.fillRect(part, colour);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const int border = box_.Border();
        const QRect client(border, border, box_.clientWidth, box_.clientHeight);
        // Only the frame round the client: the picture covers the rest.
        if (border > 0) FillOutside(painter, rect(), client, detail::ToQColor(SystemColorWindowText));
        box_.Settle();
        // The surface's own memory, wrapped, not copied: no conversion per paint.
        const QImage surface = detail::WrapSurfaceForReading(box_.surface);
        // What the surface does not reach (none, or one left smaller by a
        // failed resize) shows BackColor.
        const QRect shown = surface.isNull() ? QRect() : QRect(border, border, surface.width(), surface.height()) & client;
        const QRect exposed = event->rect() & shown;
        if (!exposed.isEmpty()) painter.drawImage(exposed, surface, exposed.translated(-border, -border));
        if (shown != client) FillOutside(painter, client, shown, detail::ToQColor(box_.backColor));
        // Outside the client (a box too small for its border) nothing more shows.
    }

private:
    PictureBox::Impl& box_;
};

}  // namespace

PictureBox::Impl::Impl(Container& parent, std::string name)
    : ControlImpl(parent, std::move(name)), dc(gdi::CreateCompatibleDC(gdi::HDC())) {
    width = 1200;
    height = 1200;
    AttachWidget(new PictureWidget(*this, &ParentWidget()));
    ReplaceSurface(ClientFor(detail::PixelsX(width)), ClientFor(detail::PixelsY(height)), false);
}

PictureBox::Impl::~Impl() {
    if (dc && firstSelected) gdi::SelectObject(dc, firstSelected);
    if (dc) gdi::DeleteDC(dc);
    if (surface) gdi::DeleteObject(surface);
}

void PictureBox::Impl::InstallSurface(gdi::HBITMAP bitmap, int32_t newWidth, int32_t newHeight) {
    gdi::HGDIOBJ displaced;
    if (bitmap) {
        displaced = gdi::SelectObject(dc, bitmap);
    } else if (firstSelected) {
        displaced = gdi::SelectObject(dc, firstSelected);
    }
    if (!firstSelected && displaced && gdi::HBITMAP(displaced) != surface) firstSelected = displaced;
    if (surface) gdi::DeleteObject(surface);
    surface = bitmap;
    clientWidth = newWidth;
    clientHeight = newHeight;
}

void PictureBox::Impl::ReplaceSurface(int32_t newWidth, int32_t newHeight, bool keepContent) {
    if (newWidth == clientWidth && newHeight == clientHeight && (surface || newWidth == 0 || newHeight == 0)) {
        if (!keepContent) {
            Clear();
            ReleaseSurface();
        }
        return;
    }
    if (newWidth > kLargestSide || newHeight > kLargestSide) throw platform::RuntimeError::OutOfMemory();
    // A lack of memory is known here, where it is raised, though the memory is taken later.
    if (newWidth > 0 && newHeight > 0 && !FrameCanBeHad(newWidth, newHeight)) {
        throw platform::RuntimeError::OutOfMemory();
    }
    if (!keepContent) {
        keptWidth = keptHeight = 0;
        ReleaseSurface();
    } else if (!stale) {
        keptWidth = surface ? clientWidth : 0;
        keptHeight = surface ? clientHeight : 0;
    }
    keptWidth = std::min(keptWidth, newWidth);
    keptHeight = std::min(keptHeight, newHeight);
    clientWidth = newWidth;
    clientHeight = newHeight;
    stale = true;
}

void PictureBox::Impl::ReleaseSurface() {
    if (surface) InstallSurface(gdi::HBITMAP(), clientWidth, clientHeight);
}

void PictureBox::Impl::Clear() {
    keptWidth = keptHeight = 0;
    stale = true;
}

void PictureBox::Impl::MarkSettled() {
    stale = false;
    keptWidth = keptHeight = 0;
}

bool PictureBox::Impl::Settle(int32_t coveredWidth, int32_t coveredHeight) {
    if (!stale) return true;
    if (clientWidth <= 0 || clientHeight <= 0) {
        InstallSurface(gdi::HBITMAP(), clientWidth, clientHeight);
        MarkSettled();
        return true;
    }
    const BitmapSize current = surface ? SizeOf(surface) : BitmapSize{};
    const bool inPlace = current.width == clientWidth && current.height == clientHeight;
    const int32_t keepWidth = std::min(keptWidth, current.width);
    const int32_t keepHeight = std::min(keptHeight, current.height);
    if (inPlace && keepWidth >= clientWidth && keepHeight >= clientHeight) {
        MarkSettled();  // all of it kept where it is
        return true;
    }
    gdi::HBITMAP fresh;
    gdi::PixelBuffer pixels, old;
    bool zeroed = false;
    if (inPlace) {
        gdi::PixelBuffer before;
        gdi::GetBitmapPixelsForReading(surface, before);
        // With nothing to keep, shared memory is left to its other holders instead of being copied.
        const bool writable = (keepWidth > 0 && keepHeight > 0) ? gdi::GetBitmapPixels(surface, pixels)
                                                                 : gdi::DiscardBitmapContents(surface) &&
                                                                       gdi::GetBitmapPixels(surface, pixels);
        if (!writable || pixels.format != gdi::PixelFormat::Bgrx32) return false;
        zeroed = pixels.firstRow != before.firstRow && keepWidth == 0;
    } else {
        // What the caller covers, it writes (or fills when that fails): a
        // surface it covers whole is not cleared first.
        const bool coveredAll = coveredWidth >= clientWidth && coveredHeight >= clientHeight;
        fresh = coveredAll ? gdi::CreateBitmapForOverwrite(gdi::PixelFormat::Bgrx32, clientWidth, clientHeight)
                           : gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, clientWidth, clientHeight);
        if (!fresh) return false;
        if (!gdi::GetBitmapPixels(fresh, pixels) ||
            (keepWidth > 0 && keepHeight > 0 && !gdi::GetBitmapPixelsForReading(surface, old))) {
            gdi::DeleteObject(fresh);
            return false;
        }
        zeroed = !coveredAll;
    }
    const uint32_t word = detail::SurfaceWord(ResolveColor(backColor));
    const bool fill = !(zeroed && word == 0);
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* row = pixels.Row(y);
        const int32_t keepTo = y < keepHeight ? keepWidth : 0;
        const int32_t coverTo = y < coveredHeight ? std::min(coveredWidth, pixels.width) : 0;
        if (!inPlace && keepTo > coverTo) {
            std::memcpy(row + std::size_t(coverTo) * 4, old.Row(y) + std::size_t(coverTo) * 4,
                        std::size_t(keepTo - coverTo) * 4);
        }
        if (fill) {
            const int32_t from = std::max(keepTo, coverTo);
            detail::FillRun(row + std::size_t(from) * 4, pixels.width - from, word);
        }
    }
    if (fresh) InstallSurface(fresh, clientWidth, clientHeight);
    MarkSettled();
    return true;
}

void PictureBox::Impl::Repaint() {
    if (QWidget* widget = Widget()) widget->update();
}

const detail::PrintedLine& PictureBox::Impl::LineFor(const std::string& text) {
    const double twipsPerPixelY = detail::TwipsPerPixelY();
    if (printedLine && printedLine->Matches(font, twipsPerPixelY, text)) {
        printedLine->PrintedAgain();
    } else {
        printedLine.emplace(font, twipsPerPixelY, text);
    }
    return *printedLine;
}

void PictureBox::Impl::ResizeTo(float newWidth, float newHeight) {
    const int32_t outerWidth = std::max(0, detail::PixelsX(newWidth));
    const int32_t outerHeight = std::max(0, detail::PixelsY(newHeight));
    ReplaceSurface(ClientFor(outerWidth), ClientFor(outerHeight), true);
    width = newWidth;
    height = newHeight;
    PlaceWidget();
    Repaint();
}

void PictureBox::Impl::FollowContainer() {
    const QWidget& container = ParentWidget();
    const double containerWidth = container.width() * detail::TwipsPerPixelX();
    const double containerHeight = container.height() * detail::TwipsPerPixelY();
    const auto full = static_cast<float>(containerWidth);
    if (align == 1) {
        top = 0;
    } else if (align == 2) {
        top = static_cast<float>(containerHeight - height);
    }
    left = 0;
    try {
        ResizeTo(full, height);
    } catch (const platform::RuntimeError&) {
        PlaceWidget();  // the container grew past what a surface can have: keep the old one
    }
}

// ---- PictureBox ----

PictureBox::PictureBox(Container& parent, std::string name)
    : Control(std::make_unique<Impl>(parent, std::move(name))) {}

PictureBox::Impl& PictureBox::Box() const { return static_cast<Impl&>(Control::Impl()); }

int16_t PictureBox::BorderStyle() const { return Box().borderStyle; }
void PictureBox::SetBorderStyle(int16_t style) {
    if (style != 0 && style != 1) throw platform::RuntimeError::InvalidPropertyValue();
    Impl& box = Box();
    if (style == box.borderStyle) return;
    // The client area, and so the picture, stays as it is; the outer size
    // grows or shrinks by the border. A docked box keeps its container's
    // width, and a box with no client area keeps its outer size, since there
    // is nothing inside to keep.
    const bool keepClient = box.align == 0 && box.HasClientArea();
    const int16_t previous = box.borderStyle;
    box.borderStyle = style;
    if (keepClient) {
        const int change = 2 * (style == 1 ? BorderThicknessPixels : -BorderThicknessPixels);
        box.width = static_cast<float>(box.width + change * detail::TwipsPerPixelX());
        box.height = static_cast<float>(box.height + change * detail::TwipsPerPixelY());
        box.PlaceWidget();
    } else {
        try {
            box.ReplaceSurface(box.ClientFor(detail::PixelsX(box.width)), box.ClientFor(detail::PixelsY(box.height)),
                               true);
        } catch (...) {
            box.borderStyle = previous;
            throw;
        }
    }
    box.Repaint();
}

int16_t PictureBox::ScaleMode() const { return Box().scaleMode; }
void PictureBox::SetScaleMode(int16_t mode) {
    CheckScaleMode(mode);
    Box().scaleMode = mode;
}
float PictureBox::ScaleWidth() const {
    return ConvertScale(Box().clientWidth, ScalePixels, Box().scaleMode, detail::TwipsPerPixelX());
}
float PictureBox::ScaleHeight() const {
    return ConvertScale(Box().clientHeight, ScalePixels, Box().scaleMode, detail::TwipsPerPixelY());
}
float PictureBox::ScaleX(float value, int16_t fromUnit, int16_t toUnit) const {
    return ConvertScale(value, fromUnit, toUnit, detail::TwipsPerPixelX());
}
float PictureBox::ScaleY(float value, int16_t fromUnit, int16_t toUnit) const {
    return ConvertScale(value, fromUnit, toUnit, detail::TwipsPerPixelY());
}

bool PictureBox::AutoSize() const { return Box().autoSize; }
void PictureBox::SetAutoSize(bool on) { Box().autoSize = on; }
bool PictureBox::AutoRedraw() const { return Box().autoRedraw; }
void PictureBox::SetAutoRedraw(bool on) { Box().autoRedraw = on; }

int16_t PictureBox::Align() const { return Box().align; }
void PictureBox::SetAlign(int16_t align) {
    if (align < 0 || align > 2) throw platform::RuntimeError::InvalidPropertyValue();
    Impl& box = Box();
    box.align = align;
    if (align == 0) {
        box.host.RemoveDocked(&box);
    } else {
        box.host.AddDocked(&box);
        box.FollowContainer();
    }
}

ole::PictureRef PictureBox::Picture() const { return Box().picture; }

void PictureBox::SetPicture(ole::PictureRef picture) {
    Impl& box = Box();
    const gdi::HBITMAP source = picture.Handle();
    const BitmapSize size = source ? SizeOf(source) : BitmapSize{};
    // With AutoSize the client area becomes exactly the picture's size.
    const bool resize = source && box.autoSize && size.width > 0 && size.height > 0;
    const int32_t clientWidth = resize ? size.width : box.clientWidth;
    const int32_t clientHeight = resize ? size.height : box.clientHeight;
    if (clientWidth > kLargestSide || clientHeight > kLargestSide) throw platform::RuntimeError::OutOfMemory();

    gdi::PixelBuffer sourcePixels;
    const bool plainSource = source && gdi::GetBitmapPixelsForReading(source, sourcePixels) &&
                             sourcePixels.format == gdi::PixelFormat::Bgrx32 && sourcePixels.stride > 0;
    if (plainSource && size.width == clientWidth && size.height == clientHeight) {
        // The picture covers the whole surface: share its pixels until one side is written.
        const gdi::HBITMAP shared = gdi::DuplicateBitmap(source);
        if (!shared) throw platform::RuntimeError::OutOfMemory();
        box.InstallSurface(shared, size.width, size.height);
        box.MarkSettled();
    } else {
        box.ReplaceSurface(clientWidth, clientHeight, false);  // BackColor all over
        if (source && box.HasClientArea()) {
            SourceContext from(source);
            if (from.Ready()) {
                // Only what the picture leaves uncovered is filled.
                const int32_t coveredWidth = std::min(size.width, box.clientWidth);
                const int32_t coveredHeight = std::min(size.height, box.clientHeight);
                box.SettleOrRaise(coveredWidth, coveredHeight);
                if (!gdi::BitBlt(box.dc, 0, 0, size.width, size.height, from.Dc(), 0, 0, gdi::SRCCOPY)) {
                    gdi::FillRect(box.dc, 0, 0, coveredWidth, coveredHeight, ResolveColor(box.backColor));
                }
            }
        }
    }
    if (resize) {
        const int border = box.Border();
        box.width = static_cast<float>((size.width + 2 * border) * detail::TwipsPerPixelX());
        box.height = static_cast<float>((size.height + 2 * border) * detail::TwipsPerPixelY());
        box.PlaceWidget();
    }
    box.picture = std::move(picture);
    box.Repaint();
}

ole::PictureRef PictureBox::Image() const {
    Impl& box = Box();
    box.SettleOrRaise();
    if (!box.surface) return {};
    const gdi::HBITMAP copy = gdi::DuplicateBitmap(box.surface);
    if (!copy) throw platform::RuntimeError::OutOfMemory();
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof description;
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = copy.value;
    void* created = nullptr;
    if (ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &created) != ole::S_OK || !created) {
        gdi::DeleteObject(copy);
        throw platform::RuntimeError::OutOfMemory();
    }
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(created));
}

Color PictureBox::BackColor() const { return Box().backColor; }
void PictureBox::SetBackColor(Color color) {
    Impl& box = Box();
    box.backColor = color;
    box.Clear();
    box.Repaint();
}
Color PictureBox::ForeColor() const { return Box().foreColor; }
void PictureBox::SetForeColor(Color color) { Box().foreColor = color; }
int16_t PictureBox::FillStyle() const { return Box().fillStyle; }
void PictureBox::SetFillStyle(int16_t style) {
    if (style < 0 || style > 7) throw platform::RuntimeError::InvalidPropertyValue();
    Box().fillStyle = style;
}
Color PictureBox::FillColor() const { return Box().fillColor; }
void PictureBox::SetFillColor(Color color) { Box().fillColor = color; }
const runtime::Font& PictureBox::Font() const { return Box().font; }
void PictureBox::SetFont(const runtime::Font& font) { Box().font = font; }

float PictureBox::CurrentX() const { return Box().currentX; }
void PictureBox::SetCurrentX(float x) { Box().currentX = x; }
float PictureBox::CurrentY() const { return Box().currentY; }
void PictureBox::SetCurrentY(float y) { Box().currentY = y; }

void PictureBox::Print(const std::string& text) {
    Impl& box = Box();
    const detail::PrintedLine& line = box.LineFor(text);
    if (box.HasClientArea() && !text.empty()) {
        box.SettleOrRaise();
        const auto wholePixel = [](double pixels) {
            return static_cast<int32_t>(std::clamp(std::floor(pixels), -1e9, 1e9));
        };
        const int32_t x = wholePixel(box.currentX * box.UnitTwipsX() / detail::TwipsPerPixelX());
        const int32_t y = wholePixel(box.currentY * box.UnitTwipsY() / detail::TwipsPerPixelY());
        // Only the line's area is written: a picture sharing the surface's
        // memory keeps its pixels without a copy of the whole frame.
        const QColor colour = detail::ToQColor(box.foreColor);
        gdi::PixelBuffer pixels;
        if (gdi::GetBitmapAreaForWriting(box.surface, line.Area(x, y, colour), pixels)) {
            line.Write(pixels, x, y, colour);
        }
    }
    box.currentX = 0;
    box.currentY += static_cast<float>(line.Height() * detail::TwipsPerPixelY() / box.UnitTwipsY());
    box.Repaint();
}

void PictureBox::PaintPicture(const ole::PictureRef& picture, float x1, float y1, std::optional<float> width1,
                              std::optional<float> height1, std::optional<float> x2, std::optional<float> y2,
                              std::optional<float> width2, std::optional<float> height2, uint32_t rop) {
    Impl& box = Box();
    const gdi::HBITMAP source = picture.Handle();
    if (!source) throw platform::RuntimeError::InvalidPropertyValue();
    const BitmapSize size = SizeOf(source);
    const int32_t destX = box.ToPixelsX(x1);
    const int32_t destY = box.ToPixelsY(y1);
    const int32_t destWidth = width1 ? box.ToPixelsX(*width1) : size.width;
    const int32_t destHeight = height1 ? box.ToPixelsY(*height1) : size.height;
    const int32_t sourceX = x2 ? box.ToPixelsX(*x2) : 0;
    const int32_t sourceY = y2 ? box.ToPixelsY(*y2) : 0;
    const int32_t sourceWidth = width2 ? box.ToPixelsX(*width2) : size.width;
    const int32_t sourceHeight = height2 ? box.ToPixelsY(*height2) : size.height;
    if (!box.HasClientArea() || destWidth == 0 || destHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return;
    SourceContext from(source);
    if (!from.Ready()) throw platform::RuntimeError::OutOfMemory();
    // Equal sizes map pixel for pixel (copies and mirrors stay exact); a
    // change of size is resampled smoothly.
    const bool sameSize = std::abs(destWidth) == std::abs(sourceWidth) && std::abs(destHeight) == std::abs(sourceHeight);
    // A draw over the whole surface from inside the picture writes every
    // pixel of it, resampled or not: nothing needs settling first.
    const bool coversAll = rop == gdi::SRCCOPY &&
                           Covers(destX, destWidth, box.clientWidth) && Covers(destY, destHeight, box.clientHeight) &&
                           Within(sourceX, sourceWidth, size.width) && Within(sourceY, sourceHeight, size.height);
    if (coversAll) {
        box.SettleOrRaise(box.clientWidth, box.clientHeight);
    } else {
        box.SettleOrRaise();
    }
    const bool drawn = gdi::StretchBlt(box.dc, destX, destY, destWidth, destHeight, from.Dc(), sourceX, sourceY,
                                       sourceWidth, sourceHeight, rop,
                                       sameSize ? gdi::StretchMode::Nearest : gdi::StretchMode::Smooth);
    // Nothing of what was there is left to show: the background instead.
    if (coversAll && !drawn) gdi::FillRect(box.dc, 0, 0, box.clientWidth, box.clientHeight, ResolveColor(box.backColor));
    box.Repaint();
}

void PictureBox::Cls() {
    Impl& box = Box();
    box.Clear();
    box.currentX = 0;
    box.currentY = 0;
    box.Repaint();
}

gdi::HDC PictureBox::hDC() const {
    Impl& box = Box();
    box.Settle();  // whoever holds the dc may read or write any pixel
    return box.dc;
}

gdi::HDC PictureBox::hDCForOverwrite() const {
    Impl& box = Box();
    box.Settle(box.clientWidth, box.clientHeight);
    return box.dc;
}
int32_t PictureBox::ClientWidthPixels() const { return Box().clientWidth; }
int32_t PictureBox::ClientHeightPixels() const { return Box().clientHeight; }

}  // namespace runtime
