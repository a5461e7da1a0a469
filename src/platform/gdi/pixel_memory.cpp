#include "gdi/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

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

}  // namespace

void* AllocatePixels(std::size_t bytes) {
    // Fresh anonymous pages are zero-filled by the kernel.
    if (Mapped(bytes)) return MapAligned(bytes);
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void* AllocatePixelsForCopy(std::size_t bytes) {
    if (Mapped(bytes)) return MapAligned(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreePixels(void* memory, std::size_t bytes) {
    if (!memory) return;
    if (Mapped(bytes)) {
        Unmap(memory, bytes);
    } else {
        std::free(memory);
    }
}

}  // namespace gdi::detail
