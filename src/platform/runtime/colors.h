#pragma once
// Colours are 0x00BBGGRR. A value with the top bit set names a system colour
// (its low byte is the index); it is resolved to the desktop's own colour.

#include <cstdint>

namespace runtime {

using Color = uint32_t;

constexpr Color SystemColorButtonFace = 0x8000000F;
constexpr Color SystemColorWindowBackground = 0x80000005;
constexpr Color SystemColorWindowText = 0x80000008;
constexpr Color SystemColorButtonText = 0x80000012;
constexpr Color SystemColorTooltipText = 0x80000017;
constexpr Color SystemColorTooltipBackground = 0x80000018;  // the desktop's tooltip background

constexpr bool IsSystemColor(Color color) { return (color & 0x80000000u) != 0; }

// The 0x00BBGGRR value that a colour stands for now: plain colours as they
// are, system colours from the desktop's palette (unknown indices: black).
Color ResolveColor(Color color);

}  // namespace runtime
