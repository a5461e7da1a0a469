#pragma once
// Where pixel memory comes from. Large blocks are mapped straight from the
// kernel on 2 MB boundaries with huge pages asked for: the first touch of a
// fresh 33-75 MB frame then takes a few hundred faults instead of tens of
// thousands. The last two freed blocks stay mapped for the next block of
// their length (see pixel_memory.cpp). Small blocks come from the heap.

#include <cstddef>

namespace gdi::detail {

// Blocks of at least this many bytes are mapped.
inline constexpr std::size_t kMappedPixelBytes = std::size_t(2) << 20;

// Zero-filled memory of the given size (at least one byte); null when it
// cannot be had.
void* AllocatePixels(std::size_t bytes);
// The same without the promise of zeros, for memory about to be overwritten.
void* AllocatePixelsForCopy(std::size_t bytes);
// Frees a block from either of the above; bytes is the size it was asked with.
void FreePixels(void* memory, std::size_t bytes);
// Gives the kept freed blocks back to the kernel.
void ReleaseKeptPixels();

}  // namespace gdi::detail
