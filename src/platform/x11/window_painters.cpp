/*
 * Walks the visible windows from the root down and records in an UncoveredArea who paints each
 * pixel. Windows are visited from bottom to top and a parent before its children, so each
 * SetPainter call overwrites what lies beneath and the topmost window has the last word.
 * Rectangles are kept in root coordinates and clipped to what the parents let through.
 */
#include "x11/window_painters.h"

#include <algorithm>

namespace x11 {
namespace {

// Bounded: window trees are shallow, and a broken one must not hang us.
constexpr int kDeepest = 32;

struct Walk {
    const Connection& connection;
    const std::vector<xcb_window_t>& leftOut;
    UncoveredArea& area;

    // Marks the children of a window, whose inside starts at origin and is seen through clip.
    void Children(xcb_window_t parent, int32_t originX, int32_t originY, const Rectangle& clip, int depth) {
        if (depth > kDeepest) return;
        xcb_connection_t* c = connection.get();
        auto tree = TakeReply(c, xcb_query_tree_reply, xcb_query_tree(c, parent));
        if (!tree) return;
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        const std::vector<xcb_window_t> children(first, first + xcb_query_tree_children_length(tree.get()));
        // Asked all at once: one round trip for the whole level.
        std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
        std::vector<xcb_get_geometry_cookie_t> geometryCookies;
        for (xcb_window_t child : children) {
            attributeCookies.push_back(xcb_get_window_attributes(c, child));
            geometryCookies.push_back(xcb_get_geometry(c, child));
        }
        struct Child {
            xcb_window_t window;
            Rectangle outer, inside;
            bool repaintsItself;
        };
        std::vector<Child> shown;
        // Both replies are taken before a child can be skipped, since an uncollected reply would
        // stay queued in the connection.
        for (std::size_t index = 0; index < children.size(); ++index) {
            auto attributes = TakeReply(c, xcb_get_window_attributes_reply, attributeCookies[index]);
            auto geometry = TakeReply(c, xcb_get_geometry_reply, geometryCookies[index]);
            // The window was destroyed after the tree was read, so it no longer shows anything.
            if (!attributes || !geometry) continue;
            if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            // An input-only window has no pixels, so what lies beneath it stays visible.
            if (attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
            // The windows left out are top-level ones, so only the root's children need comparing;
            // skipping one skips its whole subtree.
            if (depth == 0 && std::find(leftOut.begin(), leftOut.end(), children[index]) != leftOut.end()) continue;
            const int32_t border = geometry->border_width;
            // The position is that of the border's outer corner, measured from the parent's
            // inside. With the parent's inside at 100,50, a child at 10,20 of 300x200 with border
            // 2 has its outer rectangle at 110,70 of 304x204 and its inside at 112,72.
            const Rectangle outer{originX + geometry->x, originY + geometry->y, geometry->width + 2 * border,
                                  geometry->height + 2 * border};
            const Rectangle inside{outer.x + border, outer.y + border, geometry->width, geometry->height};
            // all_event_masks joins what all clients asked for, so the program's own choice shows
            // up on our connection.
            shown.push_back({children[index], outer, inside,
                             (attributes->all_event_masks & XCB_EVENT_MASK_EXPOSURE) != 0});
        }
        // The server lists children from bottom to top. Each child's subtree is finished before
        // the next sibling, which may cover all of it.
        for (const Child& child : shown) {
            const Rectangle outer = Intersect(child.outer, clip);
            // Children are clipped to their parent, so a window outside the bounds has nothing
            // below it worth asking for.
            if (Intersect(outer, area.Bounds()).Empty()) continue;
            area.SetPainter(outer, false);  // the border is the server's
            const Rectangle inside = Intersect(child.inside, clip);
            // Must follow the call for the outer rectangle, which would otherwise mark the inside
            // as the server's too.
            area.SetPainter(inside, child.repaintsItself);
            // Children are placed from the unclipped corner, even when that corner is hidden; the
            // clip travels separately.
            Children(child.window, child.inside.x, child.inside.y, inside, depth + 1);
        }
    }
};

}  // namespace

void MarkWindowPainters(const Connection& connection, const std::vector<xcb_window_t>& leftOut, UncoveredArea& area) {
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = connection.Root();
    auto attributesCookie = xcb_get_window_attributes(c, root);
    auto geometryCookie = xcb_get_geometry(c, root);
    auto attributes = TakeReply(c, xcb_get_window_attributes_reply, attributesCookie);
    auto geometry = TakeReply(c, xcb_get_geometry_reply, geometryCookie);
    if (!geometry) return;
    const Rectangle whole{0, 0, geometry->width, geometry->height};
    // The root comes first because every other window lies above it.
    area.SetPainter(whole, attributes && (attributes->all_event_masks & XCB_EVENT_MASK_EXPOSURE) != 0);
    Walk{connection, leftOut, area}.Children(root, 0, 0, whole, 0);
}

}  // namespace x11
