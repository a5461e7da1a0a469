#pragma once
// The save-file dialog wrapper and its two string routines.

#include <cstdint>
#include <optional>
#include <string>

#include "display/display.h"

namespace tarnvel {

// No owner window for ShowSaveDialog.
inline constexpr display::HWND kNoOwnerWindow{0xFFFFFFFFu};

// Runs the save-file dialog. True when the user chose a name: sFile is the
// full path, sFileTitle the name without its folder, sFilter the chosen entry
// (FilterItem), iFilterIndex its number and lFlags the returned flags. False
// otherwise, with the strings emptied and the numbers 0. A null sInitialDir or
// sDialogTitle leaves the platform's default.
bool ShowSaveDialog(std::string& sFile, std::string& sFileTitle, bool bOverwritePrompt, std::string& sFilter,
                    int32_t& iFilterIndex, const std::optional<std::string>& sInitialDir,
                    const std::optional<std::string>& sDialogTitle, const std::string& sDefaultExt,
                    display::HWND hWndOwner, int32_t& lFlags);

// The flags the dialog is given: hook and template off, no read-only box,
// and the overwrite prompt when asked.
int32_t SaveDialogFlags(int32_t lFlags, bool bOverwritePrompt);

// "Description|pattern|…" with each ':' and '|' as NUL, then two NULs.
std::string ConvertFilter(const std::string& sFilter);

// The characters before the first NUL, or all of them.
std::string TrimAtFirstNul(const std::string& sText);

// Entry n (1-based) of a NUL-separated filter: description, NUL, pattern.
std::string FilterItem(const std::string& sFilter, int32_t iIndex);

}  // namespace tarnvel
