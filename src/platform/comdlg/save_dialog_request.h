#pragma once
// What the save-file dialog is asked, and what the user chose: the record's
// fields read out of the lent buffers, and the answer to write back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"

namespace comdlg {

struct FilterEntry {
    std::string description;  // shown to the user as it stands
    std::string pattern;      // "*.BMP", or several joined with ';'
};

struct SaveDialogRequest {
    display::HWND owner;                     // 0: none
    std::vector<FilterEntry> filters;
    int32_t filterIndex = 1;                 // 1-based entry shown first
    std::string initialFile;
    std::optional<std::string> initialDir;   // none: the current folder
    std::optional<std::string> title;        // none: "Save As"
    std::string defaultExtension;            // when the chosen entry's pattern names none
    bool overwritePrompt = false;
    std::size_t maxFileBytes = 0;            // the longest path that fits, NUL excluded
};

struct SaveDialogChoice {
    std::string path;         // the file system's bytes
    int32_t filterIndex = 1;  // 1-based
};

// The NUL-separated description/pattern pairs, up to the empty description
// that ends the list (or the end of the bytes).
std::vector<FilterEntry> ReadFilterPairs(std::string_view bytes);

// The extension a name gets when the user types none: that of the entry's
// first pattern ("*.BMP" gives "BMP"), else the default extension.
std::string ExtensionToAppend(const FilterEntry* entry, const std::string& defaultExtension);

// A filter pattern that matches whatever the case of the letters ("*.BMP"
// gives "*.[Bb][Mm][Pp]"); several patterns (';') become a space-separated list.
std::string CaseBlindPatterns(const std::string& pattern);

}  // namespace comdlg
