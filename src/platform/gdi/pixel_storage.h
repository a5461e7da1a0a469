#pragma once
// Pixel memory, zeroed by whoever hands it out, so a new 33 MB frame costs
// no memset. Shared between bitmaps until one side writes (copy-on-write).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "gdi/pixel_memory.h"

namespace gdi::detail {

class PixelStorage {
public:
    // Null when the memory cannot be had.
    static std::shared_ptr<PixelStorage> Allocate(std::size_t bytes) {
        return Adopt(AllocatePixels(bytes), bytes);
    }
    std::shared_ptr<PixelStorage> Copy() const {
        void* memory = AllocatePixelsForCopy(size_);
        if (memory) std::memcpy(memory, memory_, size_);
        return Adopt(memory, size_);
    }
    uint8_t* Data() const { return memory_; }
    std::size_t Size() const { return size_; }

    PixelStorage(const PixelStorage&) = delete;
    PixelStorage& operator=(const PixelStorage&) = delete;
    ~PixelStorage() { FreePixels(memory_, size_); }

private:
    PixelStorage(uint8_t* memory, std::size_t size) : memory_(memory), size_(size) {}

    static std::shared_ptr<PixelStorage> Adopt(void* memory, std::size_t bytes) {
        if (!memory) return nullptr;
        std::unique_ptr<PixelStorage> owner(new (std::nothrow) PixelStorage(static_cast<uint8_t*>(memory), bytes));
        if (!owner) {
            FreePixels(memory, bytes);
            return nullptr;
        }
        try {
            return std::shared_ptr<PixelStorage>(std::move(owner));
        } catch (...) {
            return nullptr;  // owner still holds the memory and frees it
        }
    }

    uint8_t* memory_;
    std::size_t size_;
};

}  // namespace gdi::detail
