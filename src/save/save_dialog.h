#pragma once
// The save-file dialog wrapper and its two string routines.

#include <cstdint>
#include <optional>
#include <string>

#include "display/display.h"

namespace tarnvel {

// No owner window for ShowSaveDialog.
inline constexpr display::HWND kNoOwnerWindow{0xFFFFFFFFu};

// Runs the save-file dialog. True when the user chose a name: fileName is the
// full path, fileTitle the name without its folder, filters the chosen entry
// (FilterItem), filterIndex its number and dialogFlags the returned flags. False
// otherwise, with the strings emptied and the numbers 0. A null initialFolder or
// dialogTitle leaves the platform's default.
bool ShowSaveDialog(std::string& fileName, std::string& fileTitle, bool promptToOverwrite, std::string& filters,
                    int32_t& filterIndex, const std::optional<std::string>& initialFolder,
                    const std::optional<std::string>& dialogTitle, const std::string& defaultExtension,
                    display::HWND owner, int32_t& dialogFlags);

// The flags the dialog is given: hook and template off, no read-only box,
// and the overwrite prompt when asked.
int32_t SaveDialogFlags(int32_t dialogFlags, bool promptToOverwrite);

// "Description|pattern|…" with each ':' and '|' as NUL, then two NULs.
std::string ConvertFilter(const std::string& filters);

// The characters before the first NUL, or all of them.
std::string TrimAtFirstNul(const std::string& text);

// Entry n (1-based) of a NUL-separated filter: description, NUL, pattern.
std::string FilterItem(const std::string& filters, int32_t index);

}  // namespace tarnvel
