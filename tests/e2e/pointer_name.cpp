// Prints the name of the pointer's current image as the X server's XFixes
// extension reports it (empty line for an unnamed one); exits 1 when it
// cannot tell. What a user sees of the pointer, for tests that must wait for
// a program to change it.

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    int status = 1;
    if (auto* version = xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr)) {
        std::free(version);
        if (auto* image = xcb_xfixes_get_cursor_image_and_name_reply(
                connection, xcb_xfixes_get_cursor_image_and_name(connection), nullptr)) {
            const std::string name(xcb_xfixes_get_cursor_image_and_name_name(image),
                                   static_cast<std::size_t>(xcb_xfixes_get_cursor_image_and_name_name_length(image)));
            std::printf("%s\n", name.c_str());
            std::free(image);
            status = 0;
        }
    }
    xcb_disconnect(connection);
    return status;
}
