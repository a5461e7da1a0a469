/*
 * Keeps a table of character buffers lent out under 32-bit addresses, for callers that can pass a
 * number but not a pointer. A LentBuffer enters its buffer on construction and removes it on
 * destruction; in between, ReadableBytes and WritableBytes turn the address back into a span. The
 * table holds pointers, not copies, so the lent string must outlive its LentBuffer and keep its
 * storage meanwhile.
 */
#include <unordered_map>

#include "comdlg/comdlg.h"

namespace comdlg {
namespace {

struct Lent {
    char* data = nullptr;
    std::size_t size = 0;
    bool writable = false;
};

// One GUI thread makes the dialog calls, so the table needs no lock.
struct LentTable {
    std::unordered_map<uint32_t, Lent> buffers;
    uint32_t lastAddress = 0;

    // Addresses are not reused soon, so a stale one finds nothing.
    uint32_t Add(const Lent& lent) {
        // Zero means no buffer, so a counter that wraps from 0xFFFFFFFF goes on to 1; addresses
        // still lent are passed over too.
        do {
            ++lastAddress;
        } while (lastAddress == 0 || buffers.contains(lastAddress));
        buffers.emplace(lastAddress, lent);
        return lastAddress;
    }
};

LentTable& Table() {
    static LentTable table;
    return table;
}

const Lent* Find(BufferAddress address) {
    if (!address) return nullptr;
    const auto found = Table().buffers.find(address.value);
    return found == Table().buffers.end() ? nullptr : &found->second;
}

}  // namespace

LentBuffer::LentBuffer(char* data, std::size_t size, bool writable)
    : address_{Table().Add(Lent{data, size, writable})} {}

LentBuffer LentBuffer::Writable(std::string& buffer) { return LentBuffer(buffer.data(), buffer.size(), true); }

LentBuffer LentBuffer::ReadOnly(const std::string& text) {
    return LentBuffer(const_cast<char*>(text.data()), text.size(), false);
}

LentBuffer LentBuffer::ReadOnly(const std::optional<std::string>& text) {
    // An absent text makes no table entry, while an empty one gets an entry of size 0.
    if (!text) return LentBuffer();
    return ReadOnly(*text);
}

LentBuffer::~LentBuffer() {
    if (address_) Table().buffers.erase(address_.value);
}

std::span<const char> ReadableBytes(BufferAddress address) {
    const Lent* lent = Find(address);
    if (!lent) return {};
    return {lent->data, lent->size};
}

std::span<char> WritableBytes(BufferAddress address) {
    const Lent* lent = Find(address);
    if (!lent || !lent->writable) return {};
    return {lent->data, lent->size};
}

}  // namespace comdlg
