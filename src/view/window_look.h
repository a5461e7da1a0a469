#pragma once
// What the main window and the grab frame share in their look: the plain
// colours their layouts use, and the pointer over what can be clicked.

#include "runtime/colors.h"
#include "runtime/control.h"
#include "runtime/mouse_pointer.h"

namespace tarnvel {

constexpr runtime::Color kWhite = 0x00FFFFFF;
constexpr runtime::Color kBlack = 0x00000000;
constexpr runtime::Color kLightGrey = 0x00E0E0E0;

// The hand that says a label or image is a button.
inline void ShowsCanClick(runtime::Control& control) {
    control.SetMousePointer(runtime::PointerCustom);
    control.SetMouseIcon(runtime::CanClickIcon);
}

}  // namespace tarnvel
