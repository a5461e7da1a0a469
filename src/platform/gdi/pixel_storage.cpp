/*
 * Owns pixel memory, either allocated here or lent by a display, and lets one storage take over
 * another's memory without copying it at once. TakeOver links the two: the taker gets the live
 * memory, and the giver gets a spare block plus a list of old bytes that PrepareArea fills before
 * each write. The giver is made whole by TakeBack when its memory is next asked for, or when the
 * taker settles it or dies. Writers must call PrepareArea or SettleGivers before touching taken
 * memory. The links are plain pointers changed without a lock, even from the const Data().
 */
#include "gdi/pixel_storage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gdi::detail {

// Owns the memory from the call on, freeing it on failure too. Null passes through as null, so
// callers need not check their allocation first.
std::shared_ptr<PixelStorage> PixelStorage::Adopt(void* memory, std::size_t bytes) {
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

std::shared_ptr<PixelStorage> PixelStorage::Allocate(std::size_t bytes) { return Adopt(AllocatePixels(bytes), bytes); }

std::shared_ptr<PixelStorage> PixelStorage::AllocateForOverwrite(std::size_t bytes) {
    return Adopt(AllocatePixelsForCopy(bytes), bytes);
}

std::shared_ptr<PixelStorage> PixelStorage::Borrow(std::unique_ptr<LentPixels> lent, std::size_t bytes) {
    if (!lent || !lent->Data()) return nullptr;
    std::unique_ptr<PixelStorage> owner(new (std::nothrow) PixelStorage(lent->Data(), bytes));
    if (!owner) return nullptr;
    // Must come before the shared_ptr is made: if that throws, the destructor has to hand the
    // memory back through lent_ and not pass it to FreePixels.
    owner->lent_ = std::move(lent);
    try {
        return std::shared_ptr<PixelStorage>(std::move(owner));
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<PixelStorage> PixelStorage::TakeOver(PixelStorage& from) {
    // Keeps links one level deep: a storage that is already a giver or a taker is refused.
    if (from.taker_ || !from.givers_.empty()) return nullptr;
    uint8_t* const memory = from.Data();  // settles lent memory's zeroing
    // Set aside now, so that TakeBack later has no pixel memory to allocate and cannot fail for
    // lack of it.
    auto* room = static_cast<uint8_t*>(AllocatePixelsForCopy(from.size_));
    if (!room) return nullptr;
    // Empty until nothing can fail any more: the memory is still from's.
    std::unique_ptr<PixelStorage> owner(new (std::nothrow) PixelStorage(nullptr, from.size_));
    std::shared_ptr<PixelStorage> taker;
    try {
        if (!owner) throw std::bad_alloc();
        taker = std::shared_ptr<PixelStorage>(std::move(owner));
        // The last step that can throw. Until memory_ is set below, a dropped taker has nothing to
        // free.
        taker->givers_.push_back(&from);
    } catch (...) {
        FreePixels(room, from.size_);
        return nullptr;
    }
    taker->memory_ = memory;
    // Uses up the flag; otherwise Data() would zero the live frame once lent_ has moved here.
    std::call_once(taker->zeroed_, [] {});
    taker->zeroDone_ = true;
    taker->lent_ = std::move(from.lent_);
    from.memory_ = room;
    from.taker_ = taker.get();
    return taker;
}

PixelStorage::~PixelStorage() {
    // The cheap end: a giver dropped before its next use only unlinks itself and frees its spare
    // block, with no frame copy.
    if (taker_) {
        taker_->givers_.erase(std::find(taker_->givers_.begin(), taker_->givers_.end(), this));
        FreePixels(memory_, size_);
        return;
    }
    // Givers still read this memory, so they must copy it before it goes.
    SettleGivers();
    if (!memory_) return;
    if (lent_) {
        lent_.reset();
    } else {
        FreePixels(memory_, size_);
    }
}

uint8_t* PixelStorage::Data() const {
    if (taker_) TakeBack();
    if (lent_) {
        std::call_once(zeroed_, [this] {
            std::memset(memory_, 0, size_);
            zeroDone_ = true;
        });
    }
    return memory_;
}

uint8_t* PixelStorage::DataForOverwrite() {
    if (taker_) TakeBack();
    // Uses up the flag so that a later Data() does not zero over what the caller wrote.
    std::call_once(zeroed_, [] {});
    zeroDone_ = true;
    return memory_;
}

std::shared_ptr<PixelStorage> PixelStorage::Copy() const {
    const uint8_t* source = Data();
    void* memory = AllocatePixelsForCopy(size_);
    if (memory) std::memcpy(memory, source, size_);
    return Adopt(memory, size_);
}

void PixelStorage::TakeBack() const {
    PixelStorage* taker = taker_;
    // Starts from the taker's present bytes and then undoes its writes. If a byte went from 1 to 2
    // to 3, the saved areas hold 1 and then 2: the copy gives 3, and the restores give 2 and
    // finally 1.
    std::memcpy(memory_, taker->memory_, size_);
    // Newest first, so where areas overlap the oldest, this one's own bytes, stay.
    for (auto area = saved_.rbegin(); area != saved_.rend(); ++area) {
        const uint8_t* from = area->bytes.data();
        for (std::size_t at = area->offset; from < area->bytes.data() + area->bytes.size(); at += area->stride) {
            std::memcpy(memory_ + at, from, area->bytesPerRow);
            from += area->bytesPerRow;
        }
    }
    saved_.clear();
    saved_.shrink_to_fit();
    taker->givers_.erase(std::find(taker->givers_.begin(), taker->givers_.end(), this));
    taker_ = nullptr;
}

void PixelStorage::PrepareArea(std::size_t offset, std::size_t bytesPerRow, std::size_t stride,
                               std::size_t rows) {
    if (givers_.empty() || offset >= size_ || bytesPerRow == 0 || rows == 0) return;
    // Three rows of 400 bytes at stride 400 become one run of 1200. Past this point several rows
    // imply a stride above zero, which the division below needs.
    if (rows > 1 && stride <= bytesPerRow) {
        bytesPerRow += (rows - 1) * stride;  // rows that meet or overlap: one run over them all
        rows = 1;
    }
    // Nothing past the end of the memory is saved.
    bytesPerRow = std::min(bytesPerRow, size_ - offset);
    // Keeps the rows that fit whole. With size 1000, offset 100, 50 bytes per row and stride 200,
    // that is 1 + 850 / 200 = 5 rows, the last starting at 900.
    if (rows > 1) rows = std::min(rows, 1 + (size_ - offset - bytesPerRow) / stride);
    try {
        for (PixelStorage* giver : givers_) {
            SavedArea area{offset, bytesPerRow, stride, {}};
            area.bytes.resize(bytesPerRow * rows);
            for (std::size_t row = 0; row < rows; ++row) {
                std::memcpy(area.bytes.data() + row * bytesPerRow, memory_ + offset + row * stride, bytesPerRow);
            }
            giver->saved_.push_back(std::move(area));
        }
    } catch (...) {
        // The write has not happened yet, so an area already saved for one giver equals what the
        // memory still holds, and restoring it does no harm.
        SettleGivers();  // no room to save the area: they take their whole copy now
    }
}

// Each TakeBack removes its storage from givers_, which is what ends the loop.
void PixelStorage::SettleGivers() {
    while (!givers_.empty()) givers_.back()->TakeBack();
}

}  // namespace gdi::detail
