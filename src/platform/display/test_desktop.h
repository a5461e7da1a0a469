#pragma once
// A test desktop: a bitmap that stands for the screen, and windows that are
// only rectangles on it. The gui tests make one, paint a pattern into its
// pixels, register the windows they need and watch what the program does to
// them (topmost, shown, styles, colour keys).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "display/display.h"

namespace display {

struct TestWindow {
    RECT windowRect;  // outer rectangle, screen pixels
    RECT clientRect;  // client area, screen pixels
    int32_t extendedStyle = 0;
    bool topmost = false;
    bool visible = true;
    bool activated = false;           // last shown with activation
    uint32_t lastSetWindowPosFlags = 0;
    int32_t setWindowPosCalls = 0;
    bool hasColourKey = false;
    gdi::COLORREF colourKey = 0;
    uint8_t alpha = 255;
    uint32_t layeredFlags = 0;
    int32_t colourKeyShapesApplied = 0;
    // The frame's share on each side (client area inside the outer rectangle), kept at registration.
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
};

class TestDesktop : public DisplayBackend {
public:
    // format: Bgrx32 (true colour) or Indexed8 (a 256-colour palette display,
    // its system palette a grey ramp until the test sets it). Starts black.
    TestDesktop(int32_t width, int32_t height, gdi::PixelFormat format = gdi::PixelFormat::Bgrx32);
    ~TestDesktop() override;

    int32_t Width() const;
    int32_t Height() const;
    gdi::PixelFormat Format() const;
    // Direct access to the screen's pixels (and, for Indexed8, its colour table).
    gdi::PixelBuffer Pixels();
    // The system palette of an Indexed8 desktop: 256 entries, writable.
    gdi::PALETTEENTRY* SystemPaletteEntries();
    // Paints one pixel (Bgrx32: the colour; Indexed8: the low byte is the index).
    void Paint(int32_t x, int32_t y, gdi::COLORREF colourOrIndex);
    void Fill(gdi::COLORREF colourOrIndex);
    // How many times a surface of this desktop has been read.
    int32_t ReadCount() const;

    // Windows. A handle of 0 lets the desktop choose one.
    HWND RegisterWindow(const RECT& windowRect, const RECT& clientRect, HWND handle = HWND());
    void UnregisterWindow(HWND window);
    TestWindow* Window(HWND window);
    void SetForeground(HWND window);
    // Pretend the display cannot shape windows (no see-through windows).
    void SetCanShapeWindows(bool canShape);
    // Reads of the screen give no picture, as on a desktop that does not let
    // us read it, for this reason; none lets them through again.
    void RefuseReads(std::optional<std::string> reason);
    // Lets window grabs find the registered windows (off by default, as where
    // the desktop keeps its windows to itself); the active window is the
    // foreground one, ours or not.
    void SetFindsWindows(bool finds);
    // How the next pick of a window ends, as if the user had done it.
    void AnswerNextPick(WindowPick outcome, HWND picked = HWND());
    int32_t PickCount() const { return picks_; }

    std::string Name() const override { return "test"; }
    HWND DesktopWindow() override;
    std::shared_ptr<gdi::DisplaySurface> Surface(HWND window, bool clientArea) override;
    HWND ForegroundWindow() override;
    bool WindowRect(HWND window, RECT& out) override;
    bool ClientRect(HWND window, RECT& out) override;
    bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t flags) override;
    int32_t GetWindowLong(HWND window, int index) override;
    int32_t SetWindowLong(HWND window, int index, int32_t value) override;
    bool SetLayeredWindowAttributes(HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags) override;
    bool ApplyColourKeyShape(HWND window, const gdi::PixelBuffer& renderedPixels) override;
    bool FindsWindows() override { return findsWindows_; }
    HWND ActiveWindow(bool skipOwn) override;
    bool WindowGrabRect(HWND window, bool withFrame, RECT& out) override;
    WindowPick PickWindow(HWND& picked) override;

    struct Screen;  // the pixels, shared with the surfaces handed out

private:
    std::shared_ptr<Screen> screen_;
    std::map<uint32_t, TestWindow> windows_;
    uint32_t nextHandle_ = 0x100;
    HWND foreground_;
    bool canShape_ = true;
    bool findsWindows_ = false;
    WindowPick pickOutcome_ = WindowPick::Cancelled;
    HWND picked_;
    int32_t picks_ = 0;
};

// Makes a test desktop the display backend and returns it (owned by the display layer).
TestDesktop* InstallTestDesktop(int32_t width, int32_t height,
                                gdi::PixelFormat format = gdi::PixelFormat::Bgrx32);
// The backend in use when it is a test desktop, else null.
TestDesktop* CurrentTestDesktop();

}  // namespace display
