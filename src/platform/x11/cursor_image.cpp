#include "x11/cursor_image.h"

#include <xcb/xfixes.h>

namespace x11 {

bool HasCursorImage(const Connection& connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.get(), &xcb_xfixes_id);
    if (!extension || !extension->present) return false;
    // The version must be asked before any other request of the extension.
    auto version = TakeReply(connection.get(), xcb_xfixes_query_version_reply,
                             xcb_xfixes_query_version(connection.get(), XCB_XFIXES_MAJOR_VERSION,
                                                      XCB_XFIXES_MINOR_VERSION));
    return version && version->major_version >= 1;
}

bool ReadCursorImage(const Connection& connection, display::CURSORIMAGE& out) {
    auto image = TakeReply(connection.get(), xcb_xfixes_get_cursor_image_reply,
                           xcb_xfixes_get_cursor_image(connection.get()));
    if (!image || image->width == 0 || image->height == 0) return false;
    const int length = xcb_xfixes_get_cursor_image_cursor_image_length(image.get());
    const std::size_t count = std::size_t(image->width) * image->height;
    if (length < 0 || std::size_t(length) < count) return false;
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    // ARGB in native words, premultiplied: the same as 32-bit B,G,R,A in memory on this host.
    out.pixels.assign(pixels, pixels + count);
    out.left = image->x - image->xhot;
    out.top = image->y - image->yhot;
    out.width = image->width;
    out.height = image->height;
    return true;
}

}  // namespace x11
