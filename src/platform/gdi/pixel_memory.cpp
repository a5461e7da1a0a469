#include "gdi/pixel_memory.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define TARNVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNVEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TARNVEL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace gdi::detail {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

bool Mapped(std::size_t bytes) { return bytes >= kMappedPixelBytes; }

// Whole huge pages, so the last one is not split; 0 when it would overflow.
std::size_t MappedLength(std::size_t bytes) {
    if (bytes > SIZE_MAX - (kHugePage - 1)) return 0;
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

void* MapAligned(std::size_t bytes) {
    const std::size_t length = MappedLength(bytes);
    if (length == 0 || length > SIZE_MAX - kHugePage) return nullptr;
    // Map one huge page more than needed and trim both ends to a 2 MB boundary.
    const std::size_t padded = length + kHugePage;
    void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = padded - head - length;
    if (head) munmap(raw, head);
    if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* memory = reinterpret_cast<void*>(aligned);
    // Only a hint: without huge pages the block still works, with small pages.
    madvise(memory, length, MADV_HUGEPAGE);
#ifdef TARNVEL_ADDRESS_SANITIZER
    // The rounding slack past the block is not the caller's to touch.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + bytes, length - bytes);
#endif
    return memory;
}

void Unmap(void* memory, std::size_t bytes) {
    const std::size_t length = MappedLength(bytes);
#ifdef TARNVEL_ADDRESS_SANITIZER
    // Whatever is mapped here next starts clean.
    ASAN_UNPOISON_MEMORY_REGION(memory, length);
#endif
    munmap(memory, length);
}

// The last few freed frames stay mapped for the next block of the same
// length: the kernel clears every page of a fresh mapping on first touch,
// which costs several times a memset of pages already in place (a grab, a
// mirror and its copies all take frames of one size, again and again).
// A block of another length gives the kept ones back before it maps, so what
// is kept never adds to the peak of that step.
class KeptBlocks {
public:
    // A kept block of exactly this mapped length, or null (the others are then unmapped).
    void* Take(std::size_t bytes) {
        const std::size_t length = MappedLength(bytes);
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t index = 0; index < count_; ++index) {
            if (blocks_[index].length != length) continue;
            void* memory = blocks_[index].memory;
            blocks_[index] = blocks_[--count_];
#ifdef TARNVEL_ADDRESS_SANITIZER
            ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#endif
            return memory;
        }
        UnmapAll();
        return nullptr;
    }

    void Keep(void* memory, std::size_t bytes) {
        const std::size_t length = MappedLength(bytes);
#ifdef TARNVEL_ADDRESS_SANITIZER
        ASAN_POISON_MEMORY_REGION(memory, length);  // nobody's until taken again
#endif
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == blocks_.size()) {
            Unmap(blocks_[0].memory, blocks_[0].length);
            blocks_[0] = blocks_[--count_];
        }
        blocks_[count_++] = {memory, length};
    }

    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        UnmapAll();
    }

private:
    void UnmapAll() {
        while (count_ > 0) {
            --count_;
            Unmap(blocks_[count_].memory, blocks_[count_].length);
        }
    }

    struct Block {
        void* memory = nullptr;
        std::size_t length = 0;  // whole huge pages
    };
    std::mutex mutex_;
    std::array<Block, 2> blocks_{};
    std::size_t count_ = 0;
};

KeptBlocks& Kept() {
    // Never destroyed: blocks may be freed by static destructors after main.
    static KeptBlocks* kept = new KeptBlocks;
    return *kept;
}

}  // namespace

void* AllocatePixels(std::size_t bytes) {
    if (Mapped(bytes)) {
        if (void* memory = Kept().Take(bytes)) return std::memset(memory, 0, bytes);
        // Fresh anonymous pages are zero-filled by the kernel.
        return MapAligned(bytes);
    }
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void* AllocatePixelsForCopy(std::size_t bytes) {
    if (Mapped(bytes)) {
        if (void* memory = Kept().Take(bytes)) return memory;
        return MapAligned(bytes);
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreePixels(void* memory, std::size_t bytes) {
    if (!memory) return;
    if (Mapped(bytes)) {
        Kept().Keep(memory, bytes);
    } else {
        std::free(memory);
    }
}

void ReleaseKeptPixels() { Kept().Release(); }

}  // namespace gdi::detail
