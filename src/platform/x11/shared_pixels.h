#pragma once
// Bitmap memory shared with the X server: the server writes a screen read
// straight into the bitmap, with nothing copied on our side. Segments come
// back here when their bitmap is gone, and the last two are kept attached for
// the next bitmap of their size (a grab after a grab), so neither side clears
// or attaches pages again.

#include <xcb/shm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gdi/gdi.h"
#include "x11/shared_memory.h"

namespace x11 {

class SharedPixelPool : public std::enable_shared_from_this<SharedPixelPool> {
public:
    explicit SharedPixelPool(xcb_connection_t* connection) : connection_(connection) {}
    ~SharedPixelPool();
    SharedPixelPool(const SharedPixelPool&) = delete;
    SharedPixelPool& operator=(const SharedPixelPool&) = delete;

    // A segment of exactly bytes bytes (contents left from its last use); null
    // when none can be had.
    std::unique_ptr<gdi::LentPixels> Lend(std::size_t bytes);
    // Where [address, address + bytes) lies in a lent segment; false when it
    // is not wholly inside one.
    bool Locate(const uint8_t* address, std::size_t bytes, xcb_shm_seg_t& segment, uint32_t& offset) const;
    // The connection is about to close: kept segments are let go, lent ones
    // are only unmapped when their bitmap goes.
    void Disconnect();

private:
    class Lent;
    using Segment = std::unique_ptr<SharedMemorySegment>;
    void GiveBack(SharedMemorySegment* segment);

    mutable std::mutex mutex_;
    xcb_connection_t* connection_;
    bool refused_ = false;
    std::vector<Segment> kept_;
    std::vector<Segment> lent_;
};

}  // namespace x11
