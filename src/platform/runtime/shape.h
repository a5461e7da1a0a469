#pragma once
// A shape: a rectangle or rounded figure, drawn only. It takes no mouse input.

#include <cstdint>

#include "runtime/colors.h"
#include "runtime/control.h"

namespace runtime {

constexpr int16_t ShapeRectangle = 0;
constexpr int16_t ShapeSquare = 1;
constexpr int16_t ShapeOval = 2;
constexpr int16_t ShapeCircle = 3;
constexpr int16_t ShapeRoundedRectangle = 4;
constexpr int16_t ShapeRoundedSquare = 5;

constexpr int16_t BorderTransparent = 0;
constexpr int16_t BorderSolid = 1;
constexpr int16_t BorderDash = 2;
constexpr int16_t BorderDot = 3;
constexpr int16_t BorderInsideSolid = 6;  // the pen lies wholly inside the rectangle

constexpr int16_t FillSolid = 0;
constexpr int16_t FillTransparent = 1;
constexpr int16_t FillDiagonalCross = 7;

constexpr int16_t BackTransparent = 0;
constexpr int16_t BackOpaque = 1;

class Shape : public Control {
public:
    int16_t ShapeKind() const;          // the Shape property (a C++ class cannot share its name)
    void SetShape(int16_t shape);       // default rectangle
    int16_t BorderStyle() const;
    void SetBorderStyle(int16_t style); // default solid
    Color BorderColor() const;
    void SetBorderColor(Color color);   // default window text
    int16_t BorderWidth() const;
    void SetBorderWidth(int16_t pixels);
    int16_t BackStyle() const;
    void SetBackStyle(int16_t style);   // default transparent
    Color BackColor() const;
    void SetBackColor(Color color);
    int16_t FillStyle() const;
    void SetFillStyle(int16_t style);   // default transparent
    Color FillColor() const;
    void SetFillColor(Color color);     // default black

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    Shape(Container& parent, std::string name);
    Impl& Figure() const;
};

}  // namespace runtime
