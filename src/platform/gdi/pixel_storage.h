#pragma once
// Pixel memory, zeroed by whoever hands it out, so a new 33 MB frame costs
// no memset. Shared between bitmaps until one side writes (copy-on-write).
// Ours, or lent by a display (then it goes back to the display).
//
// A write to a small area of shared memory (the watermark on a fresh grab)
// need not copy the frame: the writer takes the memory over, and the storage
// it leaves keeps its own content as the bytes it had in each area the writer
// changed. It gets whole memory of its own again, in one copy, when it is next
// used, if it ever is; usually it is dropped first.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/pixel_memory.h"

namespace gdi::detail {

class PixelStorage {
public:
    // Null when the memory cannot be had.
    static std::shared_ptr<PixelStorage> Allocate(std::size_t bytes);
    // The same without the promise of zeros, for memory about to be overwritten in full.
    static std::shared_ptr<PixelStorage> AllocateForOverwrite(std::size_t bytes);
    // Memory a display lent, zeroed on first use (see DataForOverwrite); null
    // when there is none or no room for the record.
    static std::shared_ptr<PixelStorage> Borrow(std::unique_ptr<LentPixels> lent, std::size_t bytes);
    // A storage that takes over from's memory for writes to parts of it (see
    // PrepareArea), from keeping its content; null when from is not plain
    // memory or the room for from's own copy cannot be set aside.
    static std::shared_ptr<PixelStorage> TakeOver(PixelStorage& from);

    std::shared_ptr<PixelStorage> Copy() const;
    // The memory. A storage whose memory was taken over gets its own first.
    uint8_t* Data() const;
    std::size_t Size() const { return size_; }

    // Lent memory not yet zeroed: its last user's pixels are still there.
    bool ZeroPending() const { return lent_ && !zeroDone_; }
    // The memory without zeroing it first, for a write that zeroes or
    // overwrites every byte itself.
    uint8_t* DataForOverwrite();

    // Before a write to rows of bytesPerRow bytes, the first at offset and each
    // next one stride further: the storages whose memory this one took keep
    // what those bytes hold now.
    void PrepareArea(std::size_t offset, std::size_t bytesPerRow, std::size_t stride, std::size_t rows);
    // Before a write anywhere: they get memory of their own.
    void SettleGivers();

    PixelStorage(const PixelStorage&) = delete;
    PixelStorage& operator=(const PixelStorage&) = delete;
    ~PixelStorage();

private:
    struct SavedArea {
        std::size_t offset;
        std::size_t bytesPerRow;
        std::size_t stride;
        std::vector<uint8_t> bytes;  // the rows one after another
    };

    PixelStorage(uint8_t* memory, std::size_t size) : memory_(memory), size_(size) {}
    static std::shared_ptr<PixelStorage> Adopt(void* memory, std::size_t bytes);
    // A storage whose memory was taken over: its own memory, from the taker's
    // and what it saved.
    void TakeBack() const;

    mutable uint8_t* memory_;
    std::size_t size_;
    std::unique_ptr<LentPixels> lent_;  // set when the memory is the display's
    mutable std::once_flag zeroed_;
    mutable std::atomic<bool> zeroDone_{false};
    // When another storage took this one's memory: the taker, and this one's
    // content of the areas it wrote since, oldest first. memory_ is then the
    // room set aside for this one's own copy.
    mutable PixelStorage* taker_ = nullptr;
    mutable std::vector<SavedArea> saved_;
    // The storages whose memory this one took.
    mutable std::vector<PixelStorage*> givers_;
};

}  // namespace gdi::detail
