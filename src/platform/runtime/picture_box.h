#pragma once
// The picture box: a control with a persistent drawing surface.
//
// - Width/Height are the outer size in twips, border included. BorderStyle 1
//   is a single border of BorderThicknessPixels on each side; the client area
//   is the outer size in pixels less the border (never below 0). Changing
//   BorderStyle keeps the client size (and the picture) and moves the outer
//   size by the border, except on a docked box or one with no client area.
// - The surface is a gdi bitmap (Bgrx32) of exactly the client size in pixels,
//   selected into the box's memory device context, hDC(). It is kept whether
//   AutoRedraw is on or off, and the box repaints itself from it.
// - Resizing keeps the top-left content and fills new area with BackColor.
//   Negative Width/Height raise platform::RuntimeError::InvalidPropertyValue()
//   (380); a surface that cannot be had (over 16384 pixels a side, or no
//   memory) raises platform::RuntimeError::OutOfMemory() (7). Either way the
//   box stays as it was.
// - SetPicture draws the picture at the top-left of a surface cleared to
//   BackColor; with AutoSize on the client area first becomes exactly the
//   picture's pixel size. SetPicture(none) clears to BackColor, keeps the size.
// - Image() is a new owning picture copied from the surface at the client
//   size; the copy shares pixel memory with the surface until either is
//   written, so it costs nothing until then. No picture (null) when the
//   client area is empty.
// - Coordinates (CurrentX/Y, PaintPicture, ScaleWidth/Height, mouse events)
//   are in the box's ScaleMode: 1 twips (default), 3 pixels, 8 HIMETRIC.

#include <cstdint>
#include <optional>
#include <string>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/colors.h"
#include "runtime/control.h"
#include "runtime/font.h"
#include "runtime/units.h"

namespace runtime {

class PictureBox : public Control {
public:
    static constexpr int BorderThicknessPixels = 1;

    int16_t BorderStyle() const;
    void SetBorderStyle(int16_t style);  // 0 none, 1 single; keeps the client size

    int16_t ScaleMode() const;
    void SetScaleMode(int16_t mode);     // 1, 3 or 8; others raise 380
    float ScaleWidth() const;            // client width in ScaleMode units
    float ScaleHeight() const;
    float ScaleX(float value, int16_t fromUnit, int16_t toUnit) const;
    float ScaleY(float value, int16_t fromUnit, int16_t toUnit) const;

    bool AutoSize() const;
    void SetAutoSize(bool on);           // takes effect at the next SetPicture
    bool AutoRedraw() const;
    void SetAutoRedraw(bool on);

    // 0 top-left, 1 top, 2 bottom: docked to that edge of the container at its full width.
    int16_t Align() const;
    void SetAlign(int16_t align);

    ole::PictureRef Picture() const;     // null when none
    void SetPicture(ole::PictureRef picture);
    ole::PictureRef Image() const;

    Color BackColor() const;
    void SetBackColor(Color color);      // repaints the background (clears the surface)
    Color ForeColor() const;
    void SetForeColor(Color color);
    int16_t FillStyle() const;           // 0 solid, 1 transparent (default)
    void SetFillStyle(int16_t style);
    Color FillColor() const;
    void SetFillColor(Color color);
    const runtime::Font& Font() const;
    void SetFont(const runtime::Font& font);

    // The text position, in ScaleMode units.
    float CurrentX() const;
    void SetCurrentX(float x);
    float CurrentY() const;
    void SetCurrentY(float y);

    // Draws text at (CurrentX, CurrentY) in ForeColor and the box's font,
    // glyphs only, on the surface; then ends the line: CurrentX = 0 and
    // CurrentY moves down by one line height.
    void Print(const std::string& text);

    // Draws the rectangle (x2, y2, width2, height2) of the picture scaled into
    // (x1, y1, width1, height1) of the surface, all in ScaleMode units.
    // Omitted: width1/height1 and width2/height2 = the picture's own size,
    // x2/y2 = 0. A negative width2/height2 reads the source backwards from
    // x2/y2 (a mirror). Equal pixel sizes map pixel for pixel; otherwise the
    // picture is resampled smoothly. rop is a gdi raster operation (SRCCOPY).
    // A null picture raises platform::RuntimeError::InvalidPropertyValue().
    void PaintPicture(const ole::PictureRef& picture, float x1, float y1,
                      std::optional<float> width1 = std::nullopt, std::optional<float> height1 = std::nullopt,
                      std::optional<float> x2 = std::nullopt, std::optional<float> y2 = std::nullopt,
                      std::optional<float> width2 = std::nullopt, std::optional<float> height2 = std::nullopt,
                      uint32_t rop = gdi::SRCCOPY);

    // Clears the surface to BackColor and sets CurrentX/Y to 0; keeps Picture.
    void Cls();

    // The memory device context holding the surface; valid for the box's life.
    // Asking for it brings the surface up to date after a resize or a clear
    // (they are applied lazily): ask again after changing the box.
    gdi::HDC hDC() const;
    // The same dc for a caller that writes every pixel of the client area
    // before anything reads one: the surface is neither kept nor cleared first.
    gdi::HDC hDCForOverwrite() const;

    // Client size in pixels (the surface's size).
    int32_t ClientWidthPixels() const;
    int32_t ClientHeightPixels() const;

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    PictureBox(Container& parent, std::string name);
    Impl& Box() const;
};

}  // namespace runtime
