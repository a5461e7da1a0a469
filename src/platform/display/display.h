#pragma once
// The window-and-screen calls the program makes (the USER side): the desktop
// window, device contexts on the screen and on windows, the foreground window,
// topmost placement and colour-key see-through windows.
//
// Behind them sits one display backend: the X server (platform/x11), or a test
// desktop, a bitmap that stands for the screen. On a Wayland desktop
// (WAYLAND_DISPLAY set) the windows live on XWayland and the screen is read
// through the desktop portal. TARNVEL_DISPLAY=x11|portal|test picks one;
// without it the environment decides. Tests may install a backend of their
// own with SetDisplayBackend.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace display {

// A window handle: the X window id on X11, 0 for none.
struct HWND {
    uint32_t value = 0;
    constexpr HWND() = default;
    constexpr explicit HWND(uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HWND a, HWND b) { return a.value == b.value; }
    friend constexpr bool operator!=(HWND a, HWND b) { return a.value != b.value; }
};

#pragma pack(push, 1)
struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
#pragma pack(pop)

constexpr int GWL_EXSTYLE = -20;
constexpr int32_t WS_EX_LAYERED = 0x00080000;
constexpr uint32_t LWA_COLORKEY = 1;
constexpr uint32_t LWA_ALPHA = 2;
const HWND HWND_TOPMOST{0xFFFFFFFFu};  // -1
constexpr uint32_t SWP_NOSIZE = 0x1;
constexpr uint32_t SWP_NOMOVE = 0x2;
constexpr uint32_t SWP_NOACTIVATE = 0x10;
constexpr uint32_t SWP_SHOWWINDOW = 0x40;
constexpr uint32_t WDA_NONE = 0x0;
constexpr uint32_t WDA_EXCLUDEFROMCAPTURE = 0x11;

// The pointer's picture as it is now: 32-bit B,G,R,A pixels with premultiplied
// alpha, rows top to bottom, and where its top-left corner lies on the screen
// (the pointer's position less its hot spot).
struct CURSORIMAGE {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// How an area chosen on the screen ended.
enum class AreaChoice {
    Chosen,       // pressed, dragged and let go: the rectangle holds the area
    Cancelled,    // Escape or the right button
    PointerHeld,  // another program holds the pointer or the keyboard
    Unavailable,  // the desktop does not let a program choose an area itself
};

// How picking a window with the pointer ended.
enum class WindowPick {
    Picked,       // the window under the click (0: the bare desktop)
    Cancelled,    // Escape or the right button
    Refused,      // another program holds the pointer or the keyboard
    Unsupported,  // this display cannot find windows
};

// What a display backend offers. Failures return 0 / false, never throw.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual std::string Name() const = 0;
    virtual HWND DesktopWindow() = 0;
    // The surface of a window: its client area, or the whole window with its
    // frame (origin at the outer top-left corner). For the desktop, the screen.
    virtual std::shared_ptr<gdi::DisplaySurface> Surface(HWND window, bool clientArea) = 0;
    virtual HWND ForegroundWindow() = 0;
    virtual bool WindowRect(HWND window, RECT& out) = 0;
    // The window's client area in screen pixels, where the window system has
    // it now (frame and border as the window manager draws them).
    virtual bool ClientRect(HWND window, RECT& out) {
        (void)window;
        (void)out;
        return false;
    }
    virtual bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width,
                              int32_t height, uint32_t flags) = 0;
    // Asks for the window's client area at x, y on the screen (device pixels),
    // whatever frame the window manager draws round it. False when the
    // backend cannot say where a client area goes.
    virtual bool MoveClientArea(HWND window, int32_t x, int32_t y) {
        (void)window;
        (void)x;
        (void)y;
        return false;
    }
    virtual int32_t GetWindowLong(HWND window, int index) = 0;
    virtual int32_t SetWindowLong(HWND window, int index, int32_t value) = 0;
    virtual bool SetLayeredWindowAttributes(HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags) = 0;
    // Makes the pixels of the window's colour key see-through to the eye and
    // the mouse, from the window's client area as it has just been rendered.
    // False when the window has no colour key or the display cannot shape windows.
    virtual bool ApplyColourKeyShape(HWND window, const gdi::PixelBuffer& renderedPixels) {
        (void)window;
        (void)renderedPixels;
        return false;
    }
    // The DPI the desktop asks programs to draw at (X11: Xft.dpi); 0 when it says none.
    virtual double DesktopDotsPerInch() { return 0; }
    // WDA_EXCLUDEFROMCAPTURE leaves the window out of screen reads the way a
    // see-through window is; WDA_NONE puts it back. False when the backend cannot.
    virtual bool SetWindowDisplayAffinity(HWND window, uint32_t affinity) {
        (void)window;
        (void)affinity;
        return false;
    }
    // The pointer's picture and place; false when the desktop does not give it.
    virtual bool CursorImage(CURSORIMAGE& out) {
        (void)out;
        return false;
    }
    virtual bool CanGiveCursorImage() { return false; }
    // The pointer becomes a cross; a press, drag and release marks a rectangle
    // of the screen, shown by an outline that lies outside it. Blocks until then.
    virtual bool CanChooseArea() { return false; }
    virtual AreaChoice ChooseArea(RECT& out) {
        (void)out;
        return AreaChoice::Unavailable;
    }

    // Whether the backend can find the desktop's windows itself (not where the
    // compositor keeps windows the window system does not see).
    virtual bool FindsWindows() { return false; }
    // The window the window manager calls active; with skipOwn, the last
    // active one that is not this program's. 0 when there is none.
    virtual HWND ActiveWindow(bool skipOwn) {
        (void)skipOwn;
        return HWND();
    }
    // The rectangle a window grab takes, screen pixels: the window with the
    // window manager's frame round it, or its client area alone.
    virtual bool WindowGrabRect(HWND window, bool withFrame, RECT& out) {
        (void)window;
        (void)withFrame;
        (void)out;
        return false;
    }
    // A cross pointer until the next click, then the window under it.
    virtual WindowPick PickWindow(HWND& picked) {
        picked = HWND();
        return WindowPick::Unsupported;
    }
    // Where a rectangle of window coordinates lies in the desktop window's
    // device pixels: the same rectangle unless the screen is read at another
    // density than the windows are placed at (a scaled Wayland desktop).
    virtual bool LogicalToPhysicalRect(RECT& rect) {
        (void)rect;
        return true;
    }
};

// A way to read the screen other than the window system's own: on a Wayland
// desktop XWayland's root window holds only the X windows, not what the
// compositor shows.
// Its pixels need not be the window system's: a scaled Wayland desktop's
// picture has more pixels than XWayland's coordinates.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // The screen's size in the source's device pixels; root is the window
    // system's whole screen. False when the desktop does not say (the reason
    // given to ReportScreenRefused).
    virtual bool ScreenSize(const RECT& root, int32_t& width, int32_t& height) {
        width = root.right - root.left;
        height = root.bottom - root.top;
        return true;
    }
    // A rectangle of the window system's coordinates in the source's pixels,
    // and back; each side rounded outward. False as for ScreenSize.
    virtual bool ToScreenPixels(const RECT& windowArea, RECT& out) {
        out = windowArea;
        return true;
    }
    virtual bool ToWindowArea(const RECT& screenArea, RECT& out) {
        out = screenArea;
        return true;
    }
    // Copies the screen rectangle (x, y, width, height), in the source's
    // pixels, into dest at (destX, destY); dest is 32-bit B,G,R,X. screen is
    // the whole screen in those pixels. Parts outside the screen keep what
    // they had. False when the desktop gave no picture, or one of another size
    // than the screen; ReportScreenRefused has been given the reason.
    virtual bool Read(const RECT& screen, int32_t x, int32_t y, int32_t width, int32_t height,
                      const gdi::PixelBuffer& dest, int32_t destX, int32_t destY) = 0;
};

// The backend in use, created on first use; null when no display can be had.
DisplayBackend* Backend();
// Replaces the backend (tests); returns the previous one.
std::unique_ptr<DisplayBackend> SetDisplayBackend(std::unique_ptr<DisplayBackend> backend);
// Why no backend could be made, for a clear message at start-up.
std::string BackendError();
// True when the backend reads the screen through the desktop portal, which
// is reached over the session bus.
bool ReadsScreenThroughPortal();
// Forgets the backend; the next call chooses one again from the environment (tests).
void ResetDisplayBackend();

// Lets the program's own windows finish painting before the screen is read
// (a menu that has just closed must leave no trace). The runtime installs it;
// the backend calls it before and, while it waits, during a desktop copy.
void SetPaintPump(std::function<void()> pump);
void RunPaintPump();

// What the user is told when the desktop does not let us read the screen.
extern const char kScreenRefusedMessage[];
// A read the desktop refused, with its reason in the desktop's words. The
// reason is kept for whoever asked for the screen (TakeScreenRefusal), who
// tells the user; the teller the runtime installs hears the message and the
// reason in one line, for whoever started us from a terminal.
void ReportScreenRefused(const std::string& reason);
void SetScreenRefusedTeller(std::function<void(const std::string& line)> teller);
// The reason of the last read refused since the last call, given once; none
// when no read was refused.
std::optional<std::string> TakeScreenRefusal();

HWND GetDesktopWindow();
gdi::HDC GetDC(HWND window);        // client area
gdi::HDC GetWindowDC(HWND window);  // whole window
int32_t ReleaseDC(HWND window, gdi::HDC dc);
HWND GetForegroundWindow();
bool GetWindowRect(HWND window, RECT* rect);
// The client area's rectangle in screen pixels (GetClientRect and ClientToScreen in one).
bool GetClientScreenRect(HWND window, RECT* rect);
bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags);
// The client area's top-left corner to x, y on the screen, in pixels (the
// counterpart of GetClientScreenRect); false when the display cannot.
bool MoveClientArea(HWND window, int32_t x, int32_t y);
int32_t GetWindowLongA(HWND window, int index);
int32_t SetWindowLongA(HWND window, int index, int32_t value);
bool SetLayeredWindowAttributes(HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags);

bool SetWindowDisplayAffinity(HWND window, uint32_t affinity);
// The pointer's picture as it is now; false when the desktop cannot give it.
bool GetCursorImage(CURSORIMAGE* image);
// Whether GetCursorImage can work on this desktop at all.
bool CanGetCursorImage();
// Whether ChooseScreenArea can work on this desktop at all.
bool CanChooseScreenArea();
// An area the user drags on the screen, in device pixels; see DisplayBackend::ChooseArea.
AreaChoice ChooseScreenArea(RECT* area);
// Window grabs: whether the display can find windows, the active window (with
// skipOwn, the last active one not of this program), the rectangle of a
// window with or without its frame, and a window picked with the pointer.
bool CanFindWindows();
HWND GetActiveWindow(bool skipOwn);
bool GetWindowGrabRect(HWND window, bool withFrame, RECT* rect);
WindowPick PickWindow(HWND& picked);
// Turns a rectangle of window coordinates (where windows and the marks on
// them are) into the desktop window's device pixels, which a desktop device
// context reads; false when the display cannot say.
bool LogicalToPhysicalRect(RECT* rect);

// The desktop's DPI setting, 0 when it has none (or there is no display).
double DesktopDotsPerInch();

// The runtime calls this with a layered window's rendered client area each time
// it repaints at a new size; false means the window stays opaque.
bool ApplyColourKeyShape(HWND window, const gdi::PixelBuffer& renderedPixels);

}  // namespace display
