// Puts a picture on the root window as desktop wallpaper setters do: a
// pixmap of the root's depth as its background, named in _XROOTPMAP_ID and
// ESETROOT_PMAP_ID, where compositing managers look for what to paint under
// the windows, and kept after this program ends (the server frees it when it
// resets). ImageMagick's display paints the root but names only a one-pixel
// pixmap, which a compositor cannot paint with.
//
//   root_picture PICTURE.ppm     a binary PPM the size of the screen; 0 once set

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A binary PPM with 8 bits a channel, as rows of 0x00RRGGBB.
bool ReadPicture(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384) {
        return false;
    }
    in.get();
    std::vector<uint8_t> bytes(std::size_t(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return false;
    pixels.resize(std::size_t(width) * height);
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        pixels[index] = (uint32_t(bytes[3 * index]) << 16) | (uint32_t(bytes[3 * index + 1]) << 8) | bytes[3 * index + 2];
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: root_picture PICTURE.ppm\n");
        return 2;
    }
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!ReadPicture(argv[1], width, height, pixels)) {
        std::fprintf(stderr, "root_picture: %s is not a binary PPM of 8 bits a channel\n", argv[1]);
        return 1;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "root_picture: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen->root_depth != 24 || width != screen->width_in_pixels || height != screen->height_in_pixels) {
        std::fprintf(stderr, "root_picture: the screen is not %dx%d at 24 bits\n", width, height);
        xcb_disconnect(connection);
        return 1;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // In bands that fit a request of the core protocol's largest size.
    const int rows = std::max(1, int(60000 / width));
    for (int top = 0; top < height; top += rows) {
        const int band = std::min(rows, height - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(band), 0,
                      int16_t(top), 0, screen->root_depth, uint32_t(width) * band * 4,
                      reinterpret_cast<const uint8_t*>(pixels.data() + std::size_t(top) * width));
    }
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, Atom(connection, name), XCB_ATOM_PIXMAP,
                            32, 1, &pixmap);
    }
    xcb_delete_property(connection, screen->root, Atom(connection, "_XSETROOT_ID"));
    xcb_free_gc(connection, gc);
    xcb_set_close_down_mode(connection, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    Owned<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), std::free);
    const bool ok = done != nullptr && !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return ok ? 0 : 1;
}
