#pragma once
// A control's font. "MS Sans Serif" (the design default) is mapped, in one
// place in the runtime, to the desktop's sans-serif font at the same size.

#include <string>

namespace runtime {

struct Font {
    std::string Name = "MS Sans Serif";
    float Size = 8.25f;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const Font&) const = default;
};

}  // namespace runtime
