#pragma once
// The save-file dialog call: GetSaveFileNameA on the 76-byte ANSI OPENFILENAME
// record, run as Qt's own file dialog.
//
// The record keeps its 32-bit layout. Its pointer fields are 32 bits wide, so
// they cannot hold our pointers; each holds the address under which a buffer
// was lent to the dialog calls (LentBuffer, below), and 0 for none. Reads and
// writes through an address are bounded by the lent buffer's size.
//
// Strings travel as the file system's bytes, which is the ANSI code page of
// this platform: UTF-8.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "display/display.h"

namespace comdlg {

constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr uint32_t OFN_HIDEREADONLY = 0x4;
constexpr uint32_t OFN_ENABLEHOOK = 0x20;
constexpr uint32_t OFN_ENABLETEMPLATE = 0x40;

// A pointer field of the record: the address of a lent buffer, 0 for none.
struct BufferAddress {
    uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
};

#pragma pack(push, 4)
struct OPENFILENAME {
    uint32_t lStructSize = 0;
    display::HWND hwndOwner;
    uint32_t hInstance = 0;
    BufferAddress lpstrFilter;
    BufferAddress lpstrCustomFilter;
    uint32_t nMaxCustFilter = 0;
    uint32_t nFilterIndex = 0;
    BufferAddress lpstrFile;
    uint32_t nMaxFile = 0;
    BufferAddress lpstrFileTitle;
    uint32_t nMaxFileTitle = 0;
    BufferAddress lpstrInitialDir;
    BufferAddress lpstrTitle;
    uint32_t Flags = 0;
    uint16_t nFileOffset = 0;
    uint16_t nFileExtension = 0;
    BufferAddress lpstrDefExt;
    uint32_t lCustData = 0;
    uint32_t lpfnHook = 0;
    BufferAddress lpTemplateName;
};
#pragma pack(pop)
static_assert(sizeof(OPENFILENAME) == 76, "the ANSI OPENFILENAME record is 76 bytes");

// Lends a string's bytes to the dialog calls for the life of this object.
// A writable buffer may be written up to its size; a read-only one only read.
class LentBuffer {
public:
    static LentBuffer Writable(std::string& buffer);
    static LentBuffer ReadOnly(const std::string& text);
    static LentBuffer ReadOnly(const std::optional<std::string>& text);  // none: address 0
    // A temporary would be gone before the dialog reads it.
    static LentBuffer ReadOnly(const std::string&& text) = delete;
    static LentBuffer ReadOnly(const std::optional<std::string>&& text) = delete;
    ~LentBuffer();
    LentBuffer(const LentBuffer&) = delete;
    LentBuffer& operator=(const LentBuffer&) = delete;

    BufferAddress Address() const { return address_; }

private:
    LentBuffer() = default;
    LentBuffer(char* data, std::size_t size, bool writable);
    BufferAddress address_;
};

// The bytes behind an address; empty for 0, for an address no longer lent,
// and (WritableBytes) for a read-only buffer.
std::span<const char> ReadableBytes(BufferAddress address);
std::span<char> WritableBytes(BufferAddress address);

// Runs the modal save-file dialog on the record. Returns 1 when the user chose
// a name: lpstrFile (and lpstrFileTitle when given) hold it, NUL-padded to
// nMaxFile (nMaxFileTitle), nFilterIndex the chosen entry (1-based),
// nFileOffset and nFileExtension the name's and extension's offsets; Flags
// come back as given. Returns 0 on cancel or failure (a record that is not
// 76 bytes, no file buffer, a name that does not fit).
int32_t GetSaveFileNameA(OPENFILENAME* ofn);

}  // namespace comdlg
