/*
 * Shows the system's save-file dialog for a caller such as SaveImageAs. The inputs are first
 * copied into local buffers in the form the dialog reads, and a structure of addresses and flags
 * is handed over. Only a confirmed choice is read back from those buffers; otherwise the reference
 * arguments are emptied.
 */
#include "save/save_dialog.h"

#include "comdlg/comdlg.h"
#include "numbers/numbers.h"

namespace tarnvel {
namespace {

constexpr uint32_t kOpenFileNameSize = 76;
constexpr std::size_t kMaxPath = 260;

// The text and NULs up to the buffer's full size; a longer text is refused.
std::string PaddedWithNul(const std::string& text) {
    if (text.size() > kMaxPath) throw platform::RuntimeError::InvalidProcedureCall();
    std::string buffer = text;
    // The dialog writes its answer into this same buffer, so it needs the full length however
    // short the text is: "a.bmp" becomes 5 characters and 255 NULs, and an empty name 260 NULs.
    buffer.resize(kMaxPath, '\0');
    return buffer;
}

}  // namespace

int32_t SaveDialogFlags(int32_t dialogFlags, bool promptToOverwrite) {
    uint32_t flags = static_cast<uint32_t>(dialogFlags);
    flags &= ~(comdlg::OFN_ENABLEHOOK | comdlg::OFN_ENABLETEMPLATE);
    flags |= comdlg::OFN_HIDEREADONLY;
    if (promptToOverwrite) flags |= comdlg::OFN_OVERWRITEPROMPT;
    return static_cast<int32_t>(flags);
}

std::string ConvertFilter(const std::string& filters) {
    std::string converted;
    converted.reserve(filters.size() + 2);
    for (const char c : filters) converted += (c == ':' || c == '|') ? '\0' : c;
    // The dialog takes two NULs in a row as the end of the list. "BMP|*.BMP", 9 characters,
    // becomes 11: "BMP", NUL, "*.BMP", NUL, NUL.
    converted += '\0';
    converted += '\0';
    return converted;
}

// Without a NUL, find gives npos, and substr then takes the whole text.
std::string TrimAtFirstNul(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string FilterItem(const std::string& filters, int32_t index) {
    if (filters.empty()) return {};
    std::size_t start = 0;  // 0-based here; the steps count from 1
    while (true) {
        const std::size_t p1 = filters.find('\0', start);
        if (p1 == std::string::npos) return {};
        const std::size_t p2 = filters.find('\0', p1 + 1);
        // The entry keeps the NUL between its two halves; ChosenFormat in the save command looks
        // for it to reach the pattern. Without a closing NUL the entry runs to the end of the
        // text.
        const std::string entry = filters.substr(start, p2 == std::string::npos ? std::string::npos : p2 - start);
        if (index == 1) return entry;
        --index;
        if (p2 == std::string::npos) return {};
        start = p2 + 1;
    }
}

bool ShowSaveDialog(std::string& fileName, std::string& fileTitle, bool promptToOverwrite, std::string& filters,
                    int32_t& filterIndex, const std::optional<std::string>& initialFolder,
                    const std::optional<std::string>& dialogTitle, const std::string& defaultExtension,
                    display::HWND owner, int32_t& dialogFlags) {
    // The structure holds only addresses, so this string and the two buffers must live until the
    // dialog returns. They are declared before the LentBuffers and are therefore destroyed after
    // them.
    const std::string filter = ConvertFilter(filters);
    std::string fileBuffer = PaddedWithNul(fileName);
    std::string titleBuffer = PaddedWithNul(fileTitle);
    const comdlg::LentBuffer lentFilter = comdlg::LentBuffer::ReadOnly(filter);
    const comdlg::LentBuffer lentFile = comdlg::LentBuffer::Writable(fileBuffer);
    const comdlg::LentBuffer lentFileTitle = comdlg::LentBuffer::Writable(titleBuffer);
    const comdlg::LentBuffer lentInitialDir = comdlg::LentBuffer::ReadOnly(initialFolder);
    const comdlg::LentBuffer lentDialogTitle = comdlg::LentBuffer::ReadOnly(dialogTitle);
    const comdlg::LentBuffer lentDefaultExt = comdlg::LentBuffer::ReadOnly(defaultExtension);

    comdlg::OPENFILENAME ofn{};
    ofn.lStructSize = kOpenFileNameSize;
    // With kNoOwnerWindow the field keeps the zero from the initialization above, which means no
    // owner.
    if (owner != kNoOwnerWindow) ofn.hwndOwner = owner;
    ofn.lpstrFilter = lentFilter.Address();
    ofn.nFilterIndex = static_cast<uint32_t>(filterIndex);
    ofn.lpstrFile = lentFile.Address();
    ofn.nMaxFile = kMaxPath;
    ofn.lpstrFileTitle = lentFileTitle.Address();
    ofn.nMaxFileTitle = kMaxPath;
    ofn.lpstrInitialDir = lentInitialDir.Address();
    ofn.lpstrTitle = lentDialogTitle.Address();
    ofn.Flags = static_cast<uint32_t>(SaveDialogFlags(dialogFlags, promptToOverwrite));
    ofn.lpstrDefExt = lentDefaultExt.Address();

    if (comdlg::GetSaveFileNameA(&ofn) == 1) {
        fileName = TrimAtFirstNul(fileBuffer);
        fileTitle = TrimAtFirstNul(titleBuffer);
        dialogFlags = static_cast<int32_t>(ofn.Flags);
        filterIndex = static_cast<int32_t>(ofn.nFilterIndex);
        // For the save command's list, a returned index of 2 gives "JPEG Files (*.JPG)", NUL,
        // "*.JPG". The full list is lost to the caller, who must set filters again to offer every
        // type.
        filters = FilterItem(filter, filterIndex);
        return true;
    }
    fileName.clear();
    fileTitle.clear();
    filters.clear();
    dialogFlags = 0;
    filterIndex = 0;
    return false;
}

}  // namespace tarnvel
