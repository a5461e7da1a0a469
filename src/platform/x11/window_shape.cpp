/*
 * Turns an image with a key colour into a window shape, and saves, empties and restores the shape
 * a window already has. OpaqueRectangles scans the rows into runs of pixels that differ from the
 * key and joins equal rows into bands, which SetShape sends to the server for both drawing and
 * input. SavedBoundingShape copies the bounding shape when it is made; Empty then hides the window
 * without unmapping it, and Restore puts the copy back.
 */
#include "x11/window_shape.h"

#include <cstring>

namespace x11 {
namespace {

// Two rows belong to the same band when their lists of runs are equal, which the compared fields
// decide.
struct Run {
    int32_t start, length;
    bool operator==(const Run&) const = default;
};

bool IsKey(const gdi::PixelBuffer& pixels, const uint8_t* row, int32_t x, gdi::COLORREF key) {
    // The key holds red in its lowest byte while the pixels store blue first: key 0x0000FF, pure
    // red, matches the bytes 0, 0, 255. The fourth byte of a 32-bit pixel is ignored.
    const uint8_t red = key & 0xFF, green = (key >> 8) & 0xFF, blue = (key >> 16) & 0xFF;
    switch (pixels.format) {
        case gdi::PixelFormat::Bgrx32:
            return row[4 * x] == blue && row[4 * x + 1] == green && row[4 * x + 2] == red;
        case gdi::PixelFormat::Bgr24:
            return row[3 * x] == blue && row[3 * x + 1] == green && row[3 * x + 2] == red;
        case gdi::PixelFormat::Indexed8: {
            // Without a palette no pixel can match the key, so the whole image counts as opaque.
            if (!pixels.colours) return false;
            const gdi::PALETTEENTRY& colour = pixels.colours[row[x]];
            return colour.peBlue == blue && colour.peGreen == green && colour.peRed == red;
        }
    }
    return false;
}

// Lists the opaque stretches of one row from left to right. With K for the key and o for any other
// colour, the row KKoooKo gives {2, 3} and {6, 1}; a row of K alone gives none.
void RowRuns(const gdi::PixelBuffer& pixels, int32_t y, gdi::COLORREF key, std::vector<Run>& runs) {
    runs.clear();
    const uint8_t* row = pixels.Row(y);
    int32_t x = 0;
    while (x < pixels.width) {
        while (x < pixels.width && IsKey(pixels, row, x, key)) ++x;
        const int32_t start = x;
        while (x < pixels.width && !IsKey(pixels, row, x, key)) ++x;
        // Key pixels at the end of the row leave start at the width, and no run is added.
        if (x > start) runs.push_back({start, x - start});
    }
}

}  // namespace

bool HasShapeExtension(const Connection& connection) {
    // The reply belongs to xcb, which caches it for the connection, so it must not be freed here.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.get(), &xcb_shape_id);
    return extension && extension->present;
}

// Yields rectangles sorted by y, then x, with one height per band, the order SetShape promises the
// server. In an image 4 wide and 3 high, with pixels 1 and 2 opaque in rows 0 and 1 and all of row
// 2 opaque, the result is {1, 0, 2, 2} and {0, 2, 4, 1}.
std::vector<xcb_rectangle_t> OpaqueRectangles(const gdi::PixelBuffer& pixels, gdi::COLORREF key) {
    std::vector<xcb_rectangle_t> rectangles;
    if (!pixels.firstRow) return rectangles;
    // X coordinates are 16-bit: a shape cannot reach further.
    const int32_t height = std::min<int32_t>(pixels.height, 32767);
    std::vector<Run> bandRuns, runs;
    int32_t bandTop = 0;
    auto closeBand = [&](int32_t bottom) {
        for (const Run& run : bandRuns) {
            rectangles.push_back({static_cast<int16_t>(std::min(run.start, 32767)), static_cast<int16_t>(bandTop),
                                  static_cast<uint16_t>(std::min(run.length, 65535)),
                                  static_cast<uint16_t>(bottom - bandTop)});
        }
    };
    for (int32_t y = 0; y < height; ++y) {
        RowRuns(pixels, y, key, runs);
        // Row 0 must open a band even when it is empty and so equals the still empty bandRuns.
        if (y > 0 && runs == bandRuns) continue;
        // For row 0 this adds nothing, as no band has been gathered yet.
        closeBand(y);
        // Swapping keeps the storage of both lists for reuse; RowRuns clears the old one on the
        // next row.
        bandRuns.swap(runs);
        bandTop = y;
    }
    // No differing row follows the last band to close it.
    if (height > 0) closeBand(height);
    return rectangles;
}

bool SetShape(const Connection& connection, xcb_window_t window, const std::vector<xcb_rectangle_t>& rectangles) {
    xcb_connection_t* c = connection.get();
    const auto count = static_cast<uint32_t>(rectangles.size());
    // Banded ordering is a promise about the list: the server may answer a list in another order
    // with an error. An empty list is valid and leaves nothing of the window showing.
    const auto bounding = xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                                       XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0, count,
                                                       rectangles.data());
    // The input shape is set as well, so clicks on key-coloured pixels go to the window beneath.
    const auto input = xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                    XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0, count,
                                                    rectangles.data());
    // Both results are fetched before they are combined; a short-circuit would leave the second
    // request unchecked when the first one failed.
    const bool boundingSet = connection.Check(bounding);
    const bool inputSet = connection.Check(input);
    return boundingSet && inputSet;
}

bool ClearShape(const Connection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.get();
    // Setting the mask to None removes the shape, which gives the window its plain rectangle back.
    const auto bounding = xcb_shape_mask_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0,
                                                 XCB_PIXMAP_NONE);
    const auto input = xcb_shape_mask_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0,
                                              XCB_PIXMAP_NONE);
    const bool boundingCleared = connection.Check(bounding);
    const bool inputCleared = connection.Check(input);
    return boundingCleared && inputCleared;
}

BoundingShapeState CurrentBoundingShape(const Connection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.get();
    auto extents = TakeReply(c, xcb_shape_query_extents_reply, xcb_shape_query_extents(c, window));
    if (!extents) return {};
    return {extents->bounding_shaped != 0, extents->bounding_shape_extents_x, extents->bounding_shape_extents_y,
            extents->bounding_shape_extents_width, extents->bounding_shape_extents_height};
}

SavedBoundingShape::SavedBoundingShape(const Connection& connection, xcb_window_t window)
    : connection_(connection), window_(window), state_(CurrentBoundingShape(connection, window)) {
    xcb_connection_t* c = connection.get();
    // An unshaped window would also answer with a rectangle, its default one. Saving that would
    // make Restore give it a fixed shape it never had.
    if (!state_.shaped) return;
    auto reply = TakeReply(c, xcb_shape_get_rectangles_reply,
                           xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING));
    if (!reply) return;
    shaped_ = true;
    // The server tells how its list is sorted, and Restore passes the same ordering along with the
    // same rectangles.
    ordering_ = reply->ordering;
    const xcb_rectangle_t* first = xcb_shape_get_rectangles_rectangles(reply.get());
    rectangles_.assign(first, first + xcb_shape_get_rectangles_rectangles_length(reply.get()));
}

// With no rectangles the window stays mapped but shows no pixel, border included. The object must
// exist before this is called, or it would save the empty shape.
void SavedBoundingShape::Empty() const {
    xcb_shape_rectangles(connection_.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         window_, 0, 0, 0, nullptr);
}

void SavedBoundingShape::Restore() const {
    if (shaped_) {
        xcb_shape_rectangles(connection_.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, ordering_, window_, 0, 0,
                             static_cast<uint32_t>(rectangles_.size()), rectangles_.data());
    } else {
        // Taking the shape away, instead of setting one of the window's size, lets the window
        // follow later resizes.
        xcb_shape_mask(connection_.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, XCB_PIXMAP_NONE);
    }
}

// Gives in root coordinates what the window shows with its saved shape. It can be called after
// Empty, as the rectangles come from the copy; the position is asked for anew.
std::vector<Rectangle> SavedBoundingShape::ShownRectangles() const {
    xcb_connection_t* c = connection_.get();
    auto geometryCookie = xcb_get_geometry(c, window_);
    auto originCookie = xcb_translate_coordinates(c, window_, connection_.Root(), 0, 0);
    auto geometry = TakeReply(c, xcb_get_geometry_reply, geometryCookie);
    auto origin = TakeReply(c, xcb_translate_coordinates_reply, originCookie);
    // Nothing is reported when the window is gone.
    if (!geometry || !origin) return {};
    // Shape rectangles are relative to the inside's corner, and may reach over the border.
    if (!shaped_) {
        const int32_t border = geometry->border_width;
        // The translated origin is the corner inside the border. With that corner at 100,50, a
        // 300x200 window with border 2 covers 98,48 of 304x204.
        return {{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                 geometry->height + 2 * border}};
    }
    std::vector<Rectangle> shown;
    shown.reserve(rectangles_.size());
    for (const xcb_rectangle_t& rectangle : rectangles_) {
        shown.push_back({origin->dst_x + rectangle.x, origin->dst_y + rectangle.y, rectangle.width, rectangle.height});
    }
    return shown;
}

}  // namespace x11
