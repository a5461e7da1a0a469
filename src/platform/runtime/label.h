#pragma once
// A label: a caption in a font and colour, with a transparent or opaque back.
// It receives the mouse over its whole rectangle, also where it is transparent.

#include <string>

#include "runtime/colors.h"
#include "runtime/control.h"
#include "runtime/font.h"

namespace runtime {

class Label : public Control {
public:
    const std::string& Caption() const;
    void SetCaption(std::string caption);  // '&' marks an access key; "&&" is a plain '&'
    int16_t BackStyle() const;             // 0 transparent, 1 opaque (default)
    void SetBackStyle(int16_t style);
    int16_t Alignment() const;             // 0 left (default), 1 right, 2 centre
    void SetAlignment(int16_t alignment);
    Color BackColor() const;
    void SetBackColor(Color color);        // default: the button face colour
    Color ForeColor() const;
    void SetForeColor(Color color);        // default: the window text colour
    const runtime::Font& Font() const;
    void SetFont(const runtime::Font& font);

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    Label(Container& parent, std::string name);
    Impl& Text() const;
};

}  // namespace runtime
