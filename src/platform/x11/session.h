#pragma once
// What the X11 backend and the surfaces it hands out share: the connection,
// the screen reader, and what the layer keeps per window (the extended style
// word and the colour key). Surfaces hold it, so a device context may outlive
// the backend that made it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "x11/connection.h"
#include "x11/screen_reader.h"

namespace x11 {

struct WindowRecord {
    int32_t extendedStyle = 0;
    bool hasColourKey = false;
    gdi::COLORREF colourKey = 0;
    uint8_t alpha = 255;
    uint32_t layeredFlags = 0;
    bool shapeApplied = false;
    // A screen read holds the window hidden: a new shape waits in heldShape (held_shapes.h).
    bool shapeHeld = false;
    std::optional<std::vector<xcb_rectangle_t>> heldShape;
    uint32_t displayAffinity = display::WDA_NONE;

    // Screen reads leave the window out: see-through windows always, others when asked.
    bool LeftOutOfReads() const {
        return (extendedStyle & display::WS_EX_LAYERED) || displayAffinity == display::WDA_EXCLUDEFROMCAPTURE;
    }
};

struct Session {
    explicit Session(std::function<void()> pump) : paintPump(std::move(pump)) {}
    Connection connection;
    std::optional<ScreenReader> reader;
    std::function<void()> paintPump;
    std::shared_ptr<display::ScreenSource> screenSource;  // null: the root window is the screen
    std::map<xcb_window_t, WindowRecord> windows;
    bool hasShape = false;
    bool hasCursorImage = false;

    // Lets our own windows finish painting and the server catch up.
    void Settle() {
        if (paintPump) paintPump();
        connection.Sync();
    }
    // Reads a root rectangle as the user sees it, with our layered windows left out.
    bool ReadScreen(const Rectangle& request, const std::function<bool()>& read);
    // The same when the compositor reads the screen (screenSource), not the X server.
    bool ReadScreenFromCompositor(const Rectangle& request, const std::function<bool()>& read);
};

}  // namespace x11
