#include <algorithm>
#include <cstring>

#include "comdlg/comdlg.h"
#include "comdlg/save_dialog_request.h"
#include "comdlg/save_dialog_stand_in.h"
#include "comdlg/save_file_dialog.h"

namespace comdlg {
namespace {

constexpr uint32_t kRecordSize = 76;

SaveDialogStandIn& StandIn() {
    static SaveDialogStandIn standIn;
    return standIn;
}

// A string field: its bytes up to the first NUL, or none for a 0 address.
std::optional<std::string> ReadString(BufferAddress address) {
    // A 0 address gives no string, while an address no longer lent gives an empty one. Bytes
    // without a NUL are taken whole.
    if (!address) return std::nullopt;
    const std::span<const char> bytes = ReadableBytes(address);
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}

// The usable part of an output buffer: never past the lent bytes.
std::span<char> OutputBuffer(BufferAddress address, uint32_t maxBytes) {
    const std::span<char> bytes = WritableBytes(address);
    // The smaller bound wins: of 260 lent bytes, a maxBytes of 100 leaves 100, and one of 500
    // leaves 260.
    return bytes.first(std::min<std::size_t>(bytes.size(), maxBytes));
}

// The text and NULs after it to the buffer's end; false when text and one NUL do not fit.
bool WritePadded(std::span<char> buffer, const std::string& text) {
    if (text.size() + 1 > buffer.size()) return false;
    std::memcpy(buffer.data(), text.data(), text.size());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(text.size()), buffer.end(), '\0');
    return true;
}

// The record's offsets are 16 bits wide; a larger one becomes 0, where a plain cast would turn
// 65540 into 4.
uint16_t Offset(std::size_t offset) { return offset <= 0xFFFF ? static_cast<uint16_t>(offset) : 0; }

}  // namespace

ScopedSaveDialogStandIn::ScopedSaveDialogStandIn(SaveDialogStandIn standIn) : previous_(std::move(StandIn())) {
    StandIn() = std::move(standIn);
}

ScopedSaveDialogStandIn::~ScopedSaveDialogStandIn() { StandIn() = std::move(previous_); }

int32_t GetSaveFileNameA(OPENFILENAME* ofn) {
    if (!ofn || ofn->lStructSize != kRecordSize) return 0;
    const std::span<char> fileBuffer = OutputBuffer(ofn->lpstrFile, ofn->nMaxFile);
    if (fileBuffer.empty()) return 0;
    const std::span<char> titleBuffer = OutputBuffer(ofn->lpstrFileTitle, ofn->nMaxFileTitle);

    SaveDialogRequest request;
    request.owner = ofn->hwndOwner;
    const std::span<const char> filter = ReadableBytes(ofn->lpstrFilter);
    request.filters = ReadFilterPairs(std::string_view(filter.data(), filter.size()));
    // Brought into 1 to the number of filters: with three, 0 becomes 1 and 5 becomes 3; with none
    // it is 1.
    request.filterIndex = static_cast<int32_t>(
        std::clamp<uint32_t>(ofn->nFilterIndex, 1, std::max<uint32_t>(1, static_cast<uint32_t>(request.filters.size()))));
    // There is a string to dereference, since a 0 address has already returned with an empty
    // fileBuffer.
    request.initialFile = *ReadString(ofn->lpstrFile);
    request.initialDir = ReadString(ofn->lpstrInitialDir);
    if (request.initialDir && request.initialDir->empty()) request.initialDir.reset();
    request.title = ReadString(ofn->lpstrTitle);
    if (request.title && request.title->empty()) request.title.reset();
    request.defaultExtension = ReadString(ofn->lpstrDefExt).value_or("");
    request.overwritePrompt = (ofn->Flags & OFN_OVERWRITEPROMPT) != 0;
    // One byte is kept for the closing NUL.
    request.maxFileBytes = fileBuffer.size() - 1;

    const std::optional<SaveDialogChoice> choice =
        StandIn() ? StandIn()(*ofn, request) : detail::RunSaveFileDialog(request);
    if (!choice || choice->path.empty()) return 0;

    // A name cut short to fit the caller's buffer would name another file: no choice is given instead.
    const std::string& path = choice->path;
    // For "/tmp/a.png" the name starts at 5 and the title is "a.png"; its dot at 1 puts the
    // extension at 5 + 1 + 1 = 7.
    const std::size_t nameOffset = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::string title = path.substr(nameOffset);
    // Both lengths are checked before either buffer is written, so a title that does not fit
    // leaves the file buffer alone too.
    if (path.size() + 1 > fileBuffer.size()) return 0;
    if (ofn->lpstrFileTitle && title.size() + 1 > titleBuffer.size()) return 0;
    WritePadded(fileBuffer, path);
    if (ofn->lpstrFileTitle) WritePadded(titleBuffer, title);

    const std::size_t dot = title.rfind('.');
    ofn->nFileOffset = Offset(nameOffset);
    ofn->nFileExtension = dot == std::string::npos ? 0 : Offset(nameOffset + dot + 1);
    ofn->nFilterIndex = static_cast<uint32_t>(std::max(1, choice->filterIndex));
    return 1;
}

}  // namespace comdlg
