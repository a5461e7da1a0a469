/*
 * Copies a rectangle of the root window into a caller's pixel buffer. Read clips the request to
 * the screen and the destination, tries ReadShared, and goes on to ReadPlain when that fails.
 * ReadShared has the server write straight into the destination if it lies in a segment lent by
 * the pool, or else into segment_, from which the rows are converted. Once the server refuses to
 * attach segment_, shared reads stop for the life of the reader.
 */
#include "x11/screen_reader.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace x11 {

// The edges are summed in 64 bits, so x + width cannot overflow near the end of the int32_t range.
// Rectangles that only touch give the empty rectangle at (0, 0): {0, 0, 100, 100} with {90, 20,
// 50, 50} gives {90, 20, 10, 50}, with {100, 0, 5, 5} nothing.
Rectangle Intersect(const Rectangle& a, const Rectangle& b) {
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (right <= left || bottom <= top) return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

ScreenReader::ScreenReader(const Connection& connection, PixelLayout layout, bool useSharedMemory)
    : connection_(connection), layout_(layout) {
    if (useSharedMemory) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.get(), &xcb_shm_id);
        if (extension && extension->present) {
            auto version = TakeReply(connection.get(), xcb_shm_query_version_reply,
                                     xcb_shm_query_version(connection.get()));
            useSharedMemory_ = version != nullptr;
        }
    }
    // Lent memory receives the server's bytes with no ConvertRows pass, so there is a pool only
    // for layouts whose pixels need no change.
    const bool copiedAsIs = layout_.format == gdi::PixelFormat::Indexed8 || layout_.nativeBgrx;
    if (useSharedMemory_ && copiedAsIs) pool_ = std::make_shared<SharedPixelPool>(connection.get());
}

ScreenReader::~ScreenReader() {
    // Lent pixels hold the pool by shared_ptr and may outlive the reader, so the pool must drop
    // its connection here, while that is still open. Session declares connection before reader,
    // which makes the reader go first.
    if (pool_) pool_->Disconnect();
}

std::unique_ptr<gdi::LentPixels> ScreenReader::LendPixels(std::size_t bytes) {
    if (!useSharedMemory_ || !pool_) return nullptr;
    return pool_->Lend(bytes);
}

Rectangle ScreenReader::ScreenRectangle() const {
    auto geometry = TakeReply(connection_.get(), xcb_get_geometry_reply,
                              xcb_get_geometry(connection_.get(), connection_.Root()));
    // The fallback is the size from the connection's setup data, which does not follow later
    // resizes of the root window.
    if (!geometry) {
        return {0, 0, connection_.Screen()->width_in_pixels, connection_.Screen()->height_in_pixels};
    }
    return {0, 0, geometry->width, geometry->height};
}

bool ScreenReader::Read(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest,
                        int32_t destX, int32_t destY, bool black) {
    if (dest.format != layout_.format || !dest.firstRow) return false;
    if (width <= 0 || height <= 0) return true;
    // What of the request lies on the screen and inside the destination.
    Rectangle area = Intersect({x, y, width, height}, ScreenRectangle());
    // The destination buffer in screen coordinates: with x = 100, destX = 10 and a width of 200,
    // it spans 90 to 290, and pixels beyond that have no place to land.
    const Rectangle destinationInScreen{static_cast<int32_t>(int64_t(x) - destX),
                                        static_cast<int32_t>(int64_t(y) - destY), dest.width, dest.height};
    area = Intersect(area, destinationInScreen);
    // The target moves by as much as clipping cut off at the left and top: x = -30 with destX = 0
    // leaves area.x = 0, so writing starts at column 30.
    const int32_t targetX = static_cast<int32_t>(int64_t(destX) + (int64_t(area.x) - x));
    const int32_t targetY = static_cast<int32_t>(int64_t(destY) + (int64_t(area.y) - y));
    // This comes before the return for an empty area, so a request wholly off the screen is still
    // blacked out.
    if (black) gdi::ZeroOutside(dest, {destX, destY, width, height}, {targetX, targetY, area.width, area.height});
    if (area.Empty()) return true;
    if (useSharedMemory_) {
        if (ReadShared(area, dest, targetX, targetY)) return true;
        // A server that has the extension but cannot share memory with us: stop
        // trying. (A segment too large for the system only fails this read.)
        if (segment_.Refused()) useSharedMemory_ = false;
    }
    return ReadPlain(area, dest, targetX, targetY);
}

bool ScreenReader::ReadShared(const Rectangle& area, const gdi::PixelBuffer& dest, int32_t destX, int32_t destY) {
    xcb_connection_t* connection = connection_.get();
    const std::size_t rowBytes = layout_.RowBytes(area.width);
    const int bytesPerPixel = layout_.format == gdi::PixelFormat::Indexed8 ? 1 : 4;
    uint8_t* const target = dest.Row(destY) + std::ptrdiff_t(destX) * bytesPerPixel;
    xcb_shm_seg_t lentSegment = 0;
    uint32_t offset = 0;
    // Rows that lie in a lent segment as the server lays them out: it writes
    // them in place, in one request.
    if (pool_ && dest.stride == static_cast<std::ptrdiff_t>(rowBytes) &&
        pool_->Locate(target, rowBytes * static_cast<std::size_t>(area.height), lentSegment, offset)) {
        // The reply comes after the server has written the pixels, so once it is here the rows are
        // already in dest. The stride had to equal rowBytes because the server packs the rows with
        // no other gap.
        auto reply = TakeReply(connection, xcb_shm_get_image_reply,
                               xcb_shm_get_image(connection, connection_.Root(), static_cast<int16_t>(area.x),
                                                 static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                                                 static_cast<uint16_t>(area.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                 lentSegment, offset));
        return reply != nullptr;
    }
    if (!segment_.Reserve(connection, rowBytes * static_cast<std::size_t>(area.height))) return false;
    // The request goes out in bands, each to its own place in the segment: while
    // we copy one band out, the server is already writing the next.
    constexpr int32_t kBands = 4;
    // Rounding up keeps it to four bands at most, and the minimum of 16 rows avoids tiny requests:
    // 1080 rows make four bands of 270, 50 rows make 16, 16, 16 and 2.
    const int32_t rowsPerBand = std::max<int32_t>(16, (area.height + kBands - 1) / kBands);
    struct Band {
        xcb_shm_get_image_cookie_t cookie;
        int32_t firstRow, rows;
    };
    std::vector<Band> bands;
    for (int32_t row = 0; row < area.height; row += rowsPerBand) {
        const int32_t rows = std::min(rowsPerBand, area.height - row);
        bands.push_back({xcb_shm_get_image(connection, connection_.Root(), static_cast<int16_t>(area.x),
                                           static_cast<int16_t>(area.y + row), static_cast<uint16_t>(area.width),
                                           static_cast<uint16_t>(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                           segment_.Id(), static_cast<uint32_t>(rowBytes * row)),
                         row, rows});
    }
    xcb_flush(connection);
    bool ok = true;
    for (const Band& band : bands) {
        // Every reply is taken, also after a failure, so none is left behind.
        auto reply = TakeReply(connection, xcb_shm_get_image_reply, band.cookie);
        if (!reply) ok = false;
        // Bands copied before a failure stay in dest; Read then fetches the whole area again with
        // ReadPlain, which overwrites them.
        if (!ok) continue;
        layout_.ConvertRows(segment_.Data() + rowBytes * band.firstRow, target + dest.stride * band.firstRow,
                            dest.stride, area.width, band.rows);
    }
    return ok;
}

bool ScreenReader::ReadPlain(const Rectangle& area, const gdi::PixelBuffer& dest, int32_t destX, int32_t destY) {
    xcb_connection_t* connection = connection_.get();
    const std::size_t rowBytes = layout_.RowBytes(area.width);
    // Keep each reply well under what the server will send in one piece.
    const std::size_t maximumBytes =
        std::min<std::size_t>(std::size_t(xcb_get_maximum_request_length(connection)) * 4, 8u << 20);
    // The request length counts units of four bytes. At 65535 units the limit is 262140 bytes, so
    // rows of 7680 bytes go 34 to a chunk, and 1080 rows take 32 requests. The lower bound of one
    // row keeps the loop moving even when a single row exceeds the limit.
    const int32_t rowsPerChunk =
        static_cast<int32_t>(std::clamp<std::size_t>(maximumBytes / std::max<std::size_t>(rowBytes, 1), 1,
                                                     static_cast<std::size_t>(area.height)));
    const int bytesPerPixel = layout_.format == gdi::PixelFormat::Indexed8 ? 1 : 4;
    struct Pending {
        xcb_get_image_cookie_t cookie;
        int32_t firstRow, rows;
    };
    std::deque<Pending> pending;
    int32_t nextRow = 0;
    bool ok = true;
    // Several requests under way hide the round trip to the server, while the bound limits how
    // much reply data can pile up.
    constexpr std::size_t kInFlight = 4;
    while (nextRow < area.height || !pending.empty()) {
        while (nextRow < area.height && pending.size() < kInFlight) {
            const int32_t rows = std::min(rowsPerChunk, area.height - nextRow);
            pending.push_back({xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.Root(),
                                             static_cast<int16_t>(area.x), static_cast<int16_t>(area.y + nextRow),
                                             static_cast<uint16_t>(area.width), static_cast<uint16_t>(rows), ~0u),
                               nextRow, rows});
            nextRow += rows;
        }
        const Pending chunk = pending.front();
        pending.pop_front();
        // Every reply is taken, also after a failure, so none is left behind.
        auto reply = TakeReply(connection, xcb_get_image_reply, chunk.cookie);
        // A reply shorter than its rows counts as a failure, since ConvertRows would read past its
        // end.
        if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < rowBytes * chunk.rows) {
            ok = false;
            continue;
        }
        if (!ok) continue;
        layout_.ConvertRows(xcb_get_image_data(reply.get()),
                            dest.Row(destY + chunk.firstRow) + std::ptrdiff_t(destX) * bytesPerPixel, dest.stride,
                            area.width, chunk.rows);
    }
    return ok;
}

}  // namespace x11
