/*
 * Keeps a fake desktop in memory: one pixel array as the screen, plus a table of window records
 * that hold geometry and styles but no pixels of their own. Each surface shares ownership of the
 * Screen and looks at a rectangle of it, so whatever is painted there shows through every surface
 * covering that spot. Setters script what the desktop answers, and counters record what was asked
 * of it. For colour keys the calls build on each other: the layered style first, then the
 * attributes, then the shape.
 */
#include "display/test_desktop.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace display {

// The desktop's own handle. RegisterWindow does not accept it from a caller and hands out another
// instead, so it keeps meaning the whole screen.
constexpr uint32_t kDesktopHandle = 0x10;

// The state that the desktop and its surfaces share. It lives as long as any of them, so a surface
// can still be read after its TestDesktop is gone.
struct TestDesktop::Screen {
    int32_t width = 0, height = 0;
    gdi::PixelFormat format = gdi::PixelFormat::Bgrx32;
    std::vector<uint8_t> pixels;
    gdi::PALETTEENTRY palette[256];
    // Counts the reads that pass the format and refusal checks, including those that clipping
    // leaves with nothing to copy.
    int32_t reads = 0;
    // While this holds a reason, every read that passes the format check fails with it; it stays
    // until RefuseReads replaces it or clears it with an empty optional.
    std::optional<std::string> refusal;
    int BytesPerPixel() const { return format == gdi::PixelFormat::Indexed8 ? 1 : 4; }
    // Rows are packed with no padding: an Indexed8 screen 5 pixels wide has a stride of 5 bytes, a
    // Bgrx32 one 20.
    std::ptrdiff_t Stride() const { return std::ptrdiff_t(width) * BytesPerPixel(); }
};

namespace {

int64_t Clamp64(int64_t value, int64_t low, int64_t high) { return std::min(std::max(value, low), high); }

// An area of the test desktop: the whole screen or a window's rectangle on it.
class TestSurface : public gdi::DisplaySurface {
public:
    TestSurface(std::shared_ptr<TestDesktop::Screen> screen, RECT area) : screen_(std::move(screen)), area_(area) {}
    int32_t Width() const override { return area_.right - area_.left; }
    int32_t Height() const override { return area_.bottom - area_.top; }
    gdi::PixelFormat Format() const override { return screen_->format; }
    int BitsPerPixel() const override { return screen_->format == gdi::PixelFormat::Indexed8 ? 8 : 32; }
    bool IsPaletteDevice() const override { return screen_->format == gdi::PixelFormat::Indexed8; }
    int PaletteSize() const override { return IsPaletteDevice() ? 256 : 0; }
    uint32_t SystemPalette(uint32_t first, uint32_t count, gdi::PALETTEENTRY* out) const override {
        if (!IsPaletteDevice() || !out || first >= 256) return 0;
        // Trims the request to the table's end: first 250 with count 20 copies 6 entries and
        // returns 6. The check above keeps the subtraction from wrapping.
        count = std::min<uint32_t>(count, 256 - first);
        std::memcpy(out, screen_->palette + first, count * sizeof(gdi::PALETTEENTRY));
        return count;
    }
    // Copies without converting, so dest must have the screen's own format. Coordinates are
    // relative to the surface's top-left corner.
    bool Read(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX,
              int32_t destY) override {
        if (dest.format != screen_->format || !dest.firstRow) return false;
        if (screen_->refusal) {
            ReportScreenRefused(*screen_->refusal);
            return false;
        }
        // Runs before any pixel is copied, so that what the windows still have to paint can be on
        // the screen first.
        RunPaintPump();
        ++screen_->reads;
        // Clip to the surface, to the screen beneath it, and to the destination.
        const int64_t left = std::max<int64_t>({int64_t(x), 0, -int64_t(area_.left), int64_t(x) - destX});
        // Bounds are in surface coordinates. For a surface whose area_.top is -10, a read from y =
        // 0 starts at row 10: that is screen row 0, and it lands in dest row destY + 10, leaving
        // the rows above untouched.
        const int64_t top = std::max<int64_t>({int64_t(y), 0, -int64_t(area_.top), int64_t(y) - destY});
        const int64_t right = std::min<int64_t>({int64_t(x) + width, Width(), int64_t(screen_->width) - area_.left,
                                                 int64_t(x) - destX + dest.width});
        const int64_t bottom = std::min<int64_t>({int64_t(y) + height, Height(),
                                                  int64_t(screen_->height) - area_.top,
                                                  int64_t(y) - destY + dest.height});
        // An area wholly off the screen or outside dest is not a failure: nothing is copied and
        // dest keeps its contents.
        if (right <= left || bottom <= top) return true;
        const int bytes = screen_->BytesPerPixel();
        for (int64_t row = top; row < bottom; ++row) {
            const uint8_t* source = screen_->pixels.data() + (row + area_.top) * screen_->Stride() +
                                    (left + area_.left) * bytes;
            uint8_t* target = dest.Row(static_cast<int32_t>(destY + row - y)) + (destX + left - x) * bytes;
            std::memcpy(target, source, static_cast<std::size_t>((right - left) * bytes));
        }
        return true;
    }

private:
    std::shared_ptr<TestDesktop::Screen> screen_;
    // A copy taken when the surface was made; moving or resizing the window later does not change
    // it.
    RECT area_;
};

}  // namespace

TestDesktop::TestDesktop(int32_t width, int32_t height, gdi::PixelFormat format)
    : screen_(std::make_shared<Screen>()) {
    // Sizes below 1 become 1, so the pixel array is never empty and Pixels always has a first row.
    screen_->width = std::max(width, 1);
    screen_->height = std::max(height, 1);
    screen_->format = format == gdi::PixelFormat::Indexed8 ? format : gdi::PixelFormat::Bgrx32;
    // Width, height and format must be set before this, because Stride works from them.
    screen_->pixels.assign(std::size_t(screen_->Stride()) * screen_->height, 0);
    for (int index = 0; index < 256; ++index) {
        const auto level = static_cast<uint8_t>(index);
        // The starting palette is a grey ramp where the index is the level: entry 128 is (128,
        // 128, 128).
        screen_->palette[index] = {level, level, level, 0};
    }
}

TestDesktop::~TestDesktop() = default;

int32_t TestDesktop::Width() const { return screen_->width; }
int32_t TestDesktop::Height() const { return screen_->height; }
gdi::PixelFormat TestDesktop::Format() const { return screen_->format; }
int32_t TestDesktop::ReadCount() const { return screen_->reads; }
// The reason sits in the shared Screen, so it also affects surfaces handed out earlier.
void TestDesktop::RefuseReads(std::optional<std::string> reason) { screen_->refusal = std::move(reason); }
gdi::PALETTEENTRY* TestDesktop::SystemPaletteEntries() { return screen_->palette; }

// Gives a view, not a copy: writing through it changes the screen, and it must not outlive the
// Screen. For Indexed8 the colours also point at the live palette.
gdi::PixelBuffer TestDesktop::Pixels() {
    gdi::PixelBuffer buffer;
    buffer.firstRow = screen_->pixels.data();
    buffer.stride = screen_->Stride();
    buffer.width = screen_->width;
    buffer.height = screen_->height;
    buffer.format = screen_->format;
    buffer.colours = screen_->format == gdi::PixelFormat::Indexed8 ? screen_->palette : nullptr;
    return buffer;
}

// Points outside the screen are ignored. On an Indexed8 screen only the low byte counts, taken as
// a palette index.
void TestDesktop::Paint(int32_t x, int32_t y, gdi::COLORREF colourOrIndex) {
    if (x < 0 || y < 0 || x >= screen_->width || y >= screen_->height) return;
    uint8_t* pixel = screen_->pixels.data() + y * screen_->Stride() + std::ptrdiff_t(x) * screen_->BytesPerPixel();
    if (screen_->format == gdi::PixelFormat::Indexed8) {
        pixel[0] = static_cast<uint8_t>(colourOrIndex & 0xFF);
        return;
    }
    // A COLORREF has red in its low byte while the screen stores blue first: 0x00112233 is written
    // as the bytes 11, 22, 33, 00 in hexadecimal.
    pixel[0] = static_cast<uint8_t>(colourOrIndex >> 16);
    pixel[1] = static_cast<uint8_t>(colourOrIndex >> 8);
    pixel[2] = static_cast<uint8_t>(colourOrIndex);
    pixel[3] = 0;
}

void TestDesktop::Fill(gdi::COLORREF colourOrIndex) {
    for (int32_t y = 0; y < screen_->height; ++y) {
        for (int32_t x = 0; x < screen_->width; ++x) Paint(x, y, colourOrIndex);
    }
}

// A handle of 0, or the desktop's, is replaced by a free one, so callers must use the returned
// handle. Registering a handle already in the table replaces its record, and the styles and
// counters in it start afresh.
HWND TestDesktop::RegisterWindow(const RECT& windowRect, const RECT& clientRect, HWND handle) {
    if (!handle || handle.value == kDesktopHandle) {
        while (windows_.count(nextHandle_)) ++nextHandle_;
        handle = HWND(nextHandle_++);
    }
    TestWindow window;
    window.windowRect = windowRect;
    window.clientRect = clientRect;
    // The frame's thickness is taken once, here, and SetWindowPos rebuilds the client area from
    // it. A window 100,100,500,400 with client area 104,130,496,396 has a frame of 4, 30, 4 and 4.
    window.frameLeft = clientRect.left - windowRect.left;
    window.frameTop = clientRect.top - windowRect.top;
    window.frameRight = windowRect.right - clientRect.right;
    window.frameBottom = windowRect.bottom - clientRect.bottom;
    windows_[handle.value] = window;
    return handle;
}

void TestDesktop::UnregisterWindow(HWND window) {
    windows_.erase(window.value);
    // Otherwise ForegroundWindow would go on reporting a window that no longer exists.
    if (foreground_ == window) foreground_ = HWND();
}

TestWindow* TestDesktop::Window(HWND window) {
    auto found = windows_.find(window.value);
    return found == windows_.end() ? nullptr : &found->second;
}

void TestDesktop::SetForeground(HWND window) { foreground_ = window; }
void TestDesktop::SetCanShapeWindows(bool canShape) { canShape_ = canShape; }

HWND TestDesktop::DesktopWindow() { return HWND(kDesktopHandle); }

// Handle 0 means the whole screen, as the desktop's handle does, and clientArea then plays no
// part. An unknown handle gives null.
std::shared_ptr<gdi::DisplaySurface> TestDesktop::Surface(HWND window, bool clientArea) {
    if (!window || window.value == kDesktopHandle) {
        return std::make_shared<TestSurface>(screen_, RECT{0, 0, screen_->width, screen_->height});
    }
    const TestWindow* found = Window(window);
    if (!found) return nullptr;
    return std::make_shared<TestSurface>(screen_, clientArea ? found->clientRect : found->windowRect);
}

HWND TestDesktop::ForegroundWindow() { return foreground_; }

// Unlike Surface, this does not take handle 0 for the desktop: it fails, as for any unknown
// window, and leaves out unchanged.
bool TestDesktop::WindowRect(HWND window, RECT& out) {
    if (window.value == kDesktopHandle) {
        out = {0, 0, screen_->width, screen_->height};
        return true;
    }
    const TestWindow* found = Window(window);
    if (!found) return false;
    out = found->windowRect;
    return true;
}

void TestDesktop::SetFindsWindows(bool finds) { findsWindows_ = finds; }

// The answer is not used up by a pick; it stays until the next call here.
void TestDesktop::AnswerNextPick(WindowPick outcome, HWND picked) {
    pickOutcome_ = outcome;
    picked_ = picked;
}

HWND TestDesktop::ActiveWindow(bool skipOwn) {
    (void)skipOwn;
    // The foreground window is the answer whatever skipOwn says, and only while finding windows is
    // switched on.
    return findsWindows_ ? foreground_ : HWND();
}

bool TestDesktop::WindowGrabRect(HWND window, bool withFrame, RECT& out) {
    const TestWindow* found = findsWindows_ ? Window(window) : nullptr;
    // A registered window that is not visible cannot be grabbed, and neither can the desktop,
    // which has no record in the table.
    if (!found || !found->visible) return false;
    out = withFrame ? found->windowRect : found->clientRect;
    return true;
}

WindowPick TestDesktop::PickWindow(HWND& picked) {
    // Counted before the support check, so picks answered with Unsupported count too. The scripted
    // answer comes back at once, without waiting for a click.
    ++picks_;
    picked = HWND();
    if (!findsWindows_) return WindowPick::Unsupported;
    picked = picked_;
    return pickOutcome_;
}

bool TestDesktop::ClientRect(HWND window, RECT& out) {
    const TestWindow* found = Window(window);
    if (!found) return false;
    out = found->clientRect;
    return true;
}

// Records the call, then moves, then resizes, and derives the client area last from the final
// outer rectangle. A negative width or height counts as 0.
bool TestDesktop::SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                               uint32_t flags) {
    TestWindow* found = Window(window);
    if (!found) return false;
    ++found->setWindowPosCalls;
    found->lastSetWindowPosFlags = flags;
    // Other insertAfter values leave the flag as it was; nothing here clears it.
    if (insertAfter == HWND_TOPMOST) found->topmost = true;
    RECT& outer = found->windowRect;
    if (!(flags & SWP_NOMOVE)) {
        // The old size has to be read before left and top are overwritten. Moving 100,100,500,400
        // to 10,20 gives 10,20,410,320.
        const int64_t width0 = int64_t(outer.right) - outer.left, height0 = int64_t(outer.bottom) - outer.top;
        outer.left = x;
        outer.top = y;
        outer.right = static_cast<int32_t>(Clamp64(x + width0, INT32_MIN, INT32_MAX));
        outer.bottom = static_cast<int32_t>(Clamp64(y + height0, INT32_MIN, INT32_MAX));
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the left edge as the move above left it, so a call that does both ends up
        // with the requested size at the new place.
        outer.right = static_cast<int32_t>(Clamp64(int64_t(outer.left) + std::max(width, 0), INT32_MIN, INT32_MAX));
        outer.bottom = static_cast<int32_t>(Clamp64(int64_t(outer.top) + std::max(height, 0), INT32_MIN, INT32_MAX));
    }
    // The client area keeps its place inside the frame; it never gets a negative size.
    RECT& client = found->clientRect;
    // With the frame of 4, 30, 4 and 4, the outer rectangle 10,20,410,320 gives the client area
    // 14,50,406,316.
    client.left = static_cast<int32_t>(Clamp64(int64_t(outer.left) + found->frameLeft, INT32_MIN, INT32_MAX));
    client.top = static_cast<int32_t>(Clamp64(int64_t(outer.top) + found->frameTop, INT32_MIN, INT32_MAX));
    // When the window is narrower than its frame, right stops at left and the client area is
    // empty. The stored frame is unchanged, so enlarging the window brings the client area back.
    client.right = static_cast<int32_t>(
        Clamp64(std::max<int64_t>(int64_t(outer.right) - found->frameRight, client.left), INT32_MIN, INT32_MAX));
    client.bottom = static_cast<int32_t>(
        Clamp64(std::max<int64_t>(int64_t(outer.bottom) - found->frameBottom, client.top), INT32_MIN, INT32_MAX));
    if (flags & SWP_SHOWWINDOW) {
        found->visible = true;
        // Showing with SWP_NOACTIVATE marks the window as not activated and leaves the foreground
        // window as it was.
        found->activated = !(flags & SWP_NOACTIVATE);
        if (found->activated) foreground_ = window;
    }
    return true;
}

int32_t TestDesktop::GetWindowLong(HWND window, int index) {
    const TestWindow* found = Window(window);
    return found && index == GWL_EXSTYLE ? found->extendedStyle : 0;
}

// Returns the previous style, or 0 for an unknown window or another index, so 0 alone does not
// tell a failure from a window that had no styles.
int32_t TestDesktop::SetWindowLong(HWND window, int index, int32_t value) {
    TestWindow* found = Window(window);
    if (!found || index != GWL_EXSTYLE) return 0;
    const int32_t previous = found->extendedStyle;
    found->extendedStyle = value;
    // Dropping the layered style forgets the colour key; setting the style again does not bring it
    // back until SetLayeredWindowAttributes is called.
    if (!(value & WS_EX_LAYERED)) found->hasColourKey = false;
    return previous;
}

bool TestDesktop::SetLayeredWindowAttributes(HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags) {
    TestWindow* found = Window(window);
    if (!found || !(found->extendedStyle & WS_EX_LAYERED)) return false;
    found->colourKey = key;
    found->alpha = alpha;
    found->layeredFlags = flags;
    found->hasColourKey = (flags & LWA_COLORKEY) != 0;
    // The attributes are stored even when this returns false. Only a colour key needs shaping
    // support, so a call with LWA_ALPHA alone succeeds without it.
    return !found->hasColourKey || canShape_;
}

// Only checks the preconditions and counts the call; the pixels themselves are not looked at and
// the window's record gets no shape.
bool TestDesktop::ApplyColourKeyShape(HWND window, const gdi::PixelBuffer& renderedPixels) {
    TestWindow* found = Window(window);
    if (!found || !canShape_ || !found->hasColourKey || !(found->extendedStyle & WS_EX_LAYERED) ||
        !renderedPixels.firstRow) {
        return false;
    }
    ++found->colourKeyShapesApplied;
    return true;
}

// The installed backend owns the desktop, so the returned pointer is good only until that backend
// is replaced or forgotten. The one it displaces is destroyed here, since the returned owner is
// dropped.
TestDesktop* InstallTestDesktop(int32_t width, int32_t height, gdi::PixelFormat format) {
    auto desktop = std::make_unique<TestDesktop>(width, height, format);
    TestDesktop* result = desktop.get();
    SetDisplayBackend(std::move(desktop));
    return result;
}

// Null when the backend in use is of another kind or there is none. Asking may itself create the
// backend, as Backend does on first use.
TestDesktop* CurrentTestDesktop() { return dynamic_cast<TestDesktop*>(Backend()); }

}  // namespace display
