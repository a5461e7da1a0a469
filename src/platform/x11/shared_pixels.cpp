/*
 * Lends shared segments as bitmap memory and finds them again when a read targets them. A segment
 * moves from kept_ or a fresh Reserve to lent_, and returns through GiveBack when its Lent object
 * is destroyed. The mutex guards both lists and the connection, which is null after Disconnect.
 */
#include "x11/shared_pixels.h"

#include <algorithm>

namespace x11 {

namespace {
constexpr std::size_t kKeptSegments = 2;
}  // namespace

// Holds the pool alive, so the raw segment pointer, owned by lent_, stays valid until the
// destructor hands it back.
class SharedPixelPool::Lent : public gdi::LentPixels {
public:
    Lent(std::shared_ptr<SharedPixelPool> pool, SharedMemorySegment* segment)
        : pool_(std::move(pool)), segment_(segment) {}
    ~Lent() override { pool_->GiveBack(segment_); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    uint8_t* Data() const override { return const_cast<uint8_t*>(segment_->Data()); }

private:
    std::shared_ptr<SharedPixelPool> pool_;
    SharedMemorySegment* segment_;
};

SharedPixelPool::~SharedPixelPool() { Disconnect(); }

std::unique_ptr<gdi::LentPixels> SharedPixelPool::Lend(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connection_ || refused_ || bytes == 0) return nullptr;
    Segment segment;
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [bytes](const Segment& s) { return s->Size() == bytes; });
    if (kept != kept_.end()) {
        segment = std::move(*kept);
        kept_.erase(kept);
    } else {
        // Another size: what is kept would only add to the peak.
        kept_.clear();
        segment = std::make_unique<SharedMemorySegment>();
        if (!segment->Reserve(connection_, bytes)) {
            // A segment that merely could not be created leaves this false, so a later Lend tries
            // again; a refusal by the server ends lending for good.
            refused_ = segment->Refused();
            return nullptr;
        }
    }
    SharedMemorySegment* raw = segment.get();
    lent_.push_back(std::move(segment));
    try {
        return std::make_unique<Lent>(shared_from_this(), raw);
    } catch (...) {
        kept_.push_back(std::move(lent_.back()));
        lent_.pop_back();
        return nullptr;
    }
}

bool SharedPixelPool::Locate(const uint8_t* address, std::size_t bytes, xcb_shm_seg_t& segment,
                             uint32_t& offset) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connection_) return false;
    for (const Segment& lent : lent_) {
        const uint8_t* begin = lent->Data();
        if (address < begin || address >= begin + lent->Size()) continue;
        const std::size_t start = std::size_t(address - begin);
        // Written as a subtraction so that start + bytes cannot overflow. For an address 7680
        // bytes into a segment of 76800, up to 69120 bytes fit, and offset becomes 7680.
        if (bytes > lent->Size() - start || start > UINT32_MAX) return false;
        segment = lent->Id();
        offset = static_cast<uint32_t>(start);
        return true;
    }
    return false;
}

void SharedPixelPool::GiveBack(SharedMemorySegment* segment) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(lent_.begin(), lent_.end(), [segment](const Segment& s) { return s.get() == segment; });
    if (found == lent_.end()) return;
    Segment back = std::move(*found);
    lent_.erase(found);
    if (!connection_) return;  // unmapped here; the server let go with the connection
    // The oldest kept segment sits at the front and makes room for the one coming back.
    if (kept_.size() == kKeptSegments) kept_.erase(kept_.begin());
    kept_.push_back(std::move(back));
}

void SharedPixelPool::Disconnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connection_) return;
    kept_.clear();
    // Bitmaps may still be using this memory, so it stays mapped, and its later release no longer
    // touches the connection.
    for (Segment& lent : lent_) lent->Disown();
    connection_ = nullptr;
}

}  // namespace x11
