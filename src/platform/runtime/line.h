#pragma once
// A line from (X1, Y1) to (X2, Y2) in its container, twips. Drawn only: it
// takes no mouse input. Left/Top/Width/Height read its bounding rectangle.

#include <cstdint>

#include "runtime/colors.h"
#include "runtime/control.h"

namespace runtime {

class Line : public Control {
public:
    float X1() const;
    void SetX1(float twips);
    float Y1() const;
    void SetY1(float twips);
    float X2() const;
    void SetX2(float twips);
    float Y2() const;
    void SetY2(float twips);
    Color BorderColor() const;
    void SetBorderColor(Color color);  // default: the window text colour
    int16_t BorderWidth() const;
    void SetBorderWidth(int16_t pixels);
    int16_t BorderStyle() const;       // shape.h's border codes; default solid
    void SetBorderStyle(int16_t style);

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    Line(Container& parent, std::string name);
    Impl& Stroke() const;
};

}  // namespace runtime
