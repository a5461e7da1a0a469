#pragma once
// The program's own icons, compiled into the shell's resources.

namespace tarnvel::icons {

inline constexpr const char* kWindow = ":/tarnvel/icons/window.svg";
inline constexpr const char* kExit = ":/tarnvel/icons/exit.svg";
inline constexpr const char* kSave = ":/tarnvel/icons/save.svg";
inline constexpr const char* kClear = ":/tarnvel/icons/clear.svg";
inline constexpr const char* kRotate = ":/tarnvel/icons/rotate.svg";
inline constexpr const char* kHelp = ":/tarnvel/icons/help.svg";
inline constexpr const char* kAbout = ":/tarnvel/icons/about.svg";

}  // namespace tarnvel::icons
