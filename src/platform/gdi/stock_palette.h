#pragma once
// The default palette of new dcs (the twenty static colours) and the colour
// table a new 8-bit bitmap starts with (those colours at both ends, black between).

#include <array>

#include "gdi/gdi.h"

namespace gdi::detail {

const std::array<PALETTEENTRY, 20>& DefaultPaletteEntries();
const std::array<PALETTEENTRY, 256>& DefaultColourTable();

}  // namespace gdi::detail
