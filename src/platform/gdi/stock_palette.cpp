/*
 * Builds two constant colour tables, each on first use, and returns references to them; the larger
 * is filled from the smaller, so changing one of the twenty colours changes both.
 */
#include "gdi/stock_palette.h"

namespace gdi::detail {

const std::array<PALETTEENTRY, 20>& DefaultPaletteEntries() {
    static const std::array<PALETTEENTRY, 20> entries = {{
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
        {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
        {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
        {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    }};
    return entries;
}

const std::array<PALETTEENTRY, 256>& DefaultColourTable() {
    static const std::array<PALETTEENTRY, 256> table = [] {
        std::array<PALETTEENTRY, 256> colours{};
        const auto& statics = DefaultPaletteEntries();
        for (int i = 0; i < 10; ++i) {
            colours[i] = statics[i];
            // Entry 19, white, lands at 255; indices 10 to 245 keep the zeros from the
            // initialiser.
            colours[246 + i] = statics[10 + i];
        }
        return colours;
    }();
    return table;
}

}  // namespace gdi::detail
