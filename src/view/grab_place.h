#pragma once
// Where a grab puts the view's image: its top-left in the main window's
// client area, twips.

namespace tarnvel {

constexpr float kGrabLeft = 240;
constexpr float kGrabTop = 600;

}  // namespace tarnvel
