#pragma once
// MousePointer codes, and the buttons and shift bits of mouse events.

#include <cstdint>
#include <string>

namespace runtime {

constexpr int16_t PointerDefault = 0;         // the desktop's arrow
constexpr int16_t PointerSizeNorthSouth = 7;
constexpr int16_t PointerSizeNorthWestSouthEast = 8;
constexpr int16_t PointerSizeWestEast = 9;
constexpr int16_t PointerSizeAll = 15;        // four-way arrow
constexpr int16_t PointerCustom = 99;         // the control's MouseIcon

// A MouseIcon value naming the runtime's own "can click" pointer (a hand).
inline const std::string CanClickIcon = "runtime:can-click";

// Mouse event button codes (one per event) and shift bits.
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 4;
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

}  // namespace runtime
