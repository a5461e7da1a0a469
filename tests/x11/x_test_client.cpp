// A small X client of the tests' own, run as a separate process so that what
// it puts on the screen comes from another client, as on a real desktop.
//
//   x_test_client colormap X Y W H       stores four colours in colormap cells
//                                        of its own and fills four stripes with them;
//                                        prints "ready P0 P1 P2 P3" (the cell indices)
//   x_test_client clicks X Y W H PIXEL   a window of that pixel value that prints
//                                        "press X Y" for every button press
//   x_test_client slow X Y W H PIXEL MS  a window without a background that paints
//                                        itself in that pixel value MS milliseconds
//                                        after each exposure (a slow application)
//   x_test_client late X Y W H BACKGROUND PIXEL MS
//                                        a window with that background that, like
//                                        slow, paints over it MS milliseconds after
//                                        each exposure; never when MS is "never"
//                                        (a program that hangs)
//   x_test_client parts X Y W H BACKGROUND FIRST PIXEL MS
//                                        a window with that background that paints
//                                        itself in FIRST at once after each exposure
//                                        and MS milliseconds later in PIXEL: one
//                                        repaint reaching the screen in two parts,
//                                        as xlogo's does on a busy machine
//
// It ends when its standard input is closed.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Colour {
    uint16_t red, green, blue;
};
const Colour kColours[4] = {{0xFF00, 0x1100, 0x2200}, {0x3300, 0xEE00, 0x4400}, {0x5500, 0x6600, 0xDD00},
                            {0x7700, 0x8800, 0x9900}};

xcb_window_t MakeWindow(xcb_connection_t* c, xcb_screen_t* screen, int x, int y, int width, int height,
                        uint32_t background, uint32_t events) {
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {background, 1, events};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    return window;
}

void Sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: x_test_client colormap|clicks|slow|late|parts X Y W H ...\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x_test_client: cannot connect\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<uint32_t> pixels;
    int slowDelayMs = -1;
    bool paintsOnExposure = false;
    xcb_gcontext_t firstPart = 0;  // parts: what the repaint shows until its second part
    xcb_window_t window = 0;
    xcb_gcontext_t gc = xcb_generate_id(c);

    if (mode == "colormap") {
        auto* cells = xcb_alloc_color_cells_reply(c, xcb_alloc_color_cells(c, 0, screen->default_colormap, 4, 0),
                                                  nullptr);
        if (!cells || xcb_alloc_color_cells_pixels_length(cells) != 4) {
            std::fprintf(stderr, "x_test_client: no colormap cells\n");
            return 1;
        }
        const uint32_t* allocated = xcb_alloc_color_cells_pixels(cells);
        pixels.assign(allocated, allocated + 4);
        std::free(cells);
        std::vector<xcb_coloritem_t> items;
        for (int index = 0; index < 4; ++index) {
            items.push_back({pixels[index], kColours[index].red, kColours[index].green, kColours[index].blue,
                             XCB_COLOR_FLAG_RED | XCB_COLOR_FLAG_GREEN | XCB_COLOR_FLAG_BLUE, 0});
        }
        xcb_store_colors(c, screen->default_colormap, 4, items.data());
        window = MakeWindow(c, screen, x, y, width, height, screen->black_pixel, XCB_EVENT_MASK_EXPOSURE);
        xcb_create_gc(c, gc, window, 0, nullptr);
    } else if (mode == "clicks" && argc >= 7) {
        window = MakeWindow(c, screen, x, y, width, height, static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 0)),
                            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE);
    } else if (mode == "slow" && argc >= 8) {
        window = xcb_generate_id(c);
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c, window);
        const uint32_t pixel = static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 0));
        slowDelayMs = std::atoi(argv[7]);
        paintsOnExposure = true;
        xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &pixel);
    } else if (mode == "late" && argc >= 9) {
        window = MakeWindow(c, screen, x, y, width, height, static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 0)),
                            XCB_EVENT_MASK_EXPOSURE);
        const uint32_t pixel = static_cast<uint32_t>(std::strtoul(argv[7], nullptr, 0));
        paintsOnExposure = std::string(argv[8]) != "never";
        slowDelayMs = paintsOnExposure ? std::atoi(argv[8]) : -1;
        xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &pixel);
    } else if (mode == "parts" && argc >= 10) {
        window = MakeWindow(c, screen, x, y, width, height, static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 0)),
                            XCB_EVENT_MASK_EXPOSURE);
        const uint32_t first = static_cast<uint32_t>(std::strtoul(argv[7], nullptr, 0));
        firstPart = xcb_generate_id(c);
        xcb_create_gc(c, firstPart, window, XCB_GC_FOREGROUND, &first);
        const uint32_t pixel = static_cast<uint32_t>(std::strtoul(argv[8], nullptr, 0));
        slowDelayMs = std::atoi(argv[9]);
        paintsOnExposure = true;
        xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &pixel);
    } else {
        std::fprintf(stderr, "x_test_client: unknown mode\n");
        return 2;
    }

    auto paint = [&] {
        if (paintsOnExposure) {
            const xcb_rectangle_t all{0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
            if (firstPart) {
                xcb_poly_fill_rectangle(c, window, firstPart, 1, &all);
                xcb_flush(c);
            }
            usleep(static_cast<useconds_t>(slowDelayMs) * 1000);  // a slow painter is what this mode is for
            xcb_poly_fill_rectangle(c, window, gc, 1, &all);
            return;
        }
        if (pixels.empty()) return;
        for (int index = 0; index < 4; ++index) {
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &pixels[index]);
            const xcb_rectangle_t stripe{static_cast<int16_t>(index * width / 4), 0,
                                         static_cast<uint16_t>(width / 4), static_cast<uint16_t>(height)};
            xcb_poly_fill_rectangle(c, window, gc, 1, &stripe);
        }
    };
    bool announced = false;
    pollfd waits[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    while (true) {
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_EXPOSE) {
                paint();
                if (!announced) {
                    Sync(c);
                    std::string line = "ready";
                    for (uint32_t pixel : pixels) line += " " + std::to_string(pixel);
                    std::printf("%s\n", line.c_str());
                    std::fflush(stdout);
                    announced = true;
                }
            } else if (type == XCB_BUTTON_PRESS) {
                auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                std::printf("press %d %d\n", press->event_x, press->event_y);
                std::fflush(stdout);
            }
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c)) break;
        if (poll(waits, 2, -1) < 0) break;
        if (waits[0].revents) {
            char buffer[64];
            if (read(0, buffer, sizeof buffer) <= 0) break;
        }
    }
    xcb_disconnect(c);
    return 0;
}
