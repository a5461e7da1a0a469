/*
 * Wraps the system's save-file dialog. ShowSaveDialog turns the caller's strings into the
 * NUL-filled buffers and the NUL-separated filter the dialog works with, lends their addresses
 * through one structure, and afterwards cuts the results back to plain strings. Its reference
 * arguments carry both input and result, so a finished call overwrites them.
 */
#include "save/m_common_dialog.h"

#include "comdlg/comdlg.h"
#include "numbers/numbers.h"

namespace tarnvel {
namespace {

constexpr uint32_t kOpenFileNameSize = 76;
// Sizes the buffers in PaddedWithNul and is also announced to the dialog as nMaxFile and
// nMaxFileTitle. The two must agree, or the dialog could write past a buffer's end.
constexpr std::size_t kMaxPath = 260;

// The text and NULs up to the buffer's full size; a longer text is refused.
std::string PaddedWithNul(const std::string& text) {
    if (text.size() > kMaxPath) throw platform::RuntimeError::InvalidProcedureCall();
    std::string buffer = text;
    buffer.resize(kMaxPath, '\0');
    return buffer;
}

}  // namespace

int32_t SaveDialogFlags(int32_t lFlags, bool bOverwritePrompt) {
    uint32_t flags = static_cast<uint32_t>(lFlags);
    // The structure is given neither a hook procedure nor a template, so a caller's flag that asks
    // for one must not reach the dialog.
    flags &= ~(comdlg::OFN_ENABLEHOOK | comdlg::OFN_ENABLETEMPLATE);
    flags |= comdlg::OFN_HIDEREADONLY;
    if (bOverwritePrompt) flags |= comdlg::OFN_OVERWRITEPROMPT;
    return static_cast<int32_t>(flags);
}

std::string ConvertFilter(const std::string& sFilter) {
    std::string converted;
    converted.reserve(sFilter.size() + 2);
    for (const char c : sFilter) converted += (c == ':' || c == '|') ? '\0' : c;
    converted += '\0';
    converted += '\0';
    return converted;
}

std::string TrimAtFirstNul(const std::string& sText) { return sText.substr(0, sText.find('\0')); }

std::string FilterItem(const std::string& sFilter, int32_t iIndex) {
    if (sFilter.empty()) return {};
    std::size_t start = 0;  // 0-based here; the steps count from 1
    while (true) {
        // p1 ends the description and p2 the pattern. In "A|*.a|B|*.b" after ConvertFilter, item 2
        // first passes p1 = 1 and p2 = 5, then starts at 6 and finds 7 and 11, which gives "B",
        // NUL, "*.b". An index of 0 never counts down to 1 and ends as an empty string.
        const std::size_t p1 = sFilter.find('\0', start);
        if (p1 == std::string::npos) return {};
        const std::size_t p2 = sFilter.find('\0', p1 + 1);
        const std::string entry = sFilter.substr(start, p2 == std::string::npos ? std::string::npos : p2 - start);
        if (iIndex == 1) return entry;
        --iIndex;
        if (p2 == std::string::npos) return {};
        start = p2 + 1;
    }
}

bool ShowSaveDialog(std::string& sFile, std::string& sFileTitle, bool bOverwritePrompt, std::string& sFilter,
                    int32_t& iFilterIndex, const std::optional<std::string>& sInitialDir,
                    const std::optional<std::string>& sDialogTitle, const std::string& sDefaultExt,
                    display::HWND hWndOwner, int32_t& lFlags) {
    const std::string filter = ConvertFilter(sFilter);
    std::string fileBuffer = PaddedWithNul(sFile);
    std::string titleBuffer = PaddedWithNul(sFileTitle);
    const comdlg::LentBuffer lentFilter = comdlg::LentBuffer::ReadOnly(filter);
    const comdlg::LentBuffer lentFile = comdlg::LentBuffer::Writable(fileBuffer);
    const comdlg::LentBuffer lentFileTitle = comdlg::LentBuffer::Writable(titleBuffer);
    const comdlg::LentBuffer lentInitialDir = comdlg::LentBuffer::ReadOnly(sInitialDir);
    const comdlg::LentBuffer lentDialogTitle = comdlg::LentBuffer::ReadOnly(sDialogTitle);
    const comdlg::LentBuffer lentDefaultExt = comdlg::LentBuffer::ReadOnly(sDefaultExt);

    comdlg::OPENFILENAME ofn{};
    ofn.lStructSize = kOpenFileNameSize;
    if (hWndOwner != kNoOwnerWindow) ofn.hwndOwner = hWndOwner;
    ofn.lpstrFilter = lentFilter.Address();
    ofn.nFilterIndex = static_cast<uint32_t>(iFilterIndex);
    ofn.lpstrFile = lentFile.Address();
    ofn.nMaxFile = kMaxPath;
    ofn.lpstrFileTitle = lentFileTitle.Address();
    ofn.nMaxFileTitle = kMaxPath;
    ofn.lpstrInitialDir = lentInitialDir.Address();
    ofn.lpstrTitle = lentDialogTitle.Address();
    ofn.Flags = static_cast<uint32_t>(SaveDialogFlags(lFlags, bOverwritePrompt));
    ofn.lpstrDefExt = lentDefaultExt.Address();

    if (comdlg::GetSaveFileNameA(&ofn) == 1) {
        sFile = TrimAtFirstNul(fileBuffer);
        sFileTitle = TrimAtFirstNul(titleBuffer);
        lFlags = static_cast<int32_t>(ofn.Flags);
        iFilterIndex = static_cast<int32_t>(ofn.nFilterIndex);
        // Needs the index the dialog returned, so it follows the line above, and it reads the
        // converted local copy because sFilter itself is being replaced.
        sFilter = FilterItem(filter, iFilterIndex);
        return true;
    }
    // A cancelled dialog and a failed one both end here. The caller's suggested name and filter
    // list are gone too, and must be set again before another call.
    sFile.clear();
    sFileTitle.clear();
    sFilter.clear();
    lFlags = 0;
    iFilterIndex = 0;
    return false;
}

}  // namespace tarnvel
