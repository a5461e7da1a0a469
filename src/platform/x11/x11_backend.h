#pragma once
// The X server as the display: the root window is the desktop, HWNDs are X
// window ids, see-through windows are shaped windows, topmost is the window
// manager's "above" state.

#include <functional>
#include <memory>
#include <string>

#include "display/display.h"

namespace x11 {

struct Rectangle;

struct Session;
class StackingGuard;
class PlacementFollower;

struct BackendOptions {
    bool useSharedMemory = true;       // MIT-SHM reads when the server offers them
    bool useShape = true;              // shaped windows when the server offers them
    std::function<void()> paintPump;   // runs before and during a screen read
    // Reads the screen instead of the root window (XWayland's root holds only X windows).
    std::shared_ptr<display::ScreenSource> screenSource;
};

class X11Backend : public display::DisplayBackend {
public:
    // Connects to DISPLAY; null with the reason in failure when that cannot be done.
    static std::unique_ptr<X11Backend> Create(const BackendOptions& options, std::string& failure);
    ~X11Backend() override;

    std::string Name() const override { return "x11"; }
    display::HWND DesktopWindow() override;
    std::shared_ptr<gdi::DisplaySurface> Surface(display::HWND window, bool clientArea) override;
    display::HWND ForegroundWindow() override;
    bool WindowRect(display::HWND window, display::RECT& out) override;
    bool ClientRect(display::HWND window, display::RECT& out) override;
    bool SetWindowPos(display::HWND window, display::HWND insertAfter, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t flags) override;
    bool MoveClientArea(display::HWND window, int32_t x, int32_t y) override;
    int32_t GetWindowLong(display::HWND window, int index) override;
    int32_t SetWindowLong(display::HWND window, int index, int32_t value) override;
    bool SetLayeredWindowAttributes(display::HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags) override;
    bool ApplyColourKeyShape(display::HWND window, const gdi::PixelBuffer& renderedPixels) override;
    double DesktopDotsPerInch() override;
    bool SetWindowDisplayAffinity(display::HWND window, uint32_t affinity) override;
    bool CursorImage(display::CURSORIMAGE& out) override;
    bool CanGiveCursorImage() override;
    bool CanChooseArea() override;
    display::AreaChoice ChooseArea(display::RECT& out) override;
    bool FindsWindows() override;
    display::HWND ActiveWindow(bool skipOwn) override;
    bool WindowGrabRect(display::HWND window, bool withFrame, display::RECT& out) override;
    display::WindowPick PickWindow(display::HWND& picked) override;
    bool LogicalToPhysicalRect(display::RECT& rect) override;

    bool UsesSharedMemory() const;
    bool HasShapeExtension() const;

private:
    explicit X11Backend(std::shared_ptr<Session> session);
    void MakeTopmost(uint32_t window, bool mapped);
    void MarkPlacementAsAsked(uint32_t window, uint16_t configureMask, bool clientPlaced = false);
    void ForgetGoneWindows();
    // The whole screen in the screen source's pixels.
    bool SourceScreen(Rectangle& out) const;

    std::shared_ptr<Session> session_;
    // Made with the first topmost window.
    std::unique_ptr<StackingGuard> stackingGuard_;
    // Made with the first move of a client area.
    std::unique_ptr<PlacementFollower> placementFollower_;
};

}  // namespace x11
