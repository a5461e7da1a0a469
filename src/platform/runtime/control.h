#pragma once
// The base of every control: a name, a place in its container, visibility,
// tooltip, pointer, stacking and the mouse events.
//
// Controls are made only by their container (Container::Add) and owned by it.
// Left/Top/Width/Height are the outer rectangle in the container's client
// area, in twips (single precision); sizes map to pixels by rounding
// (halves to even) twips / Screen().TwipsPerPixelX/Y.
//
// Mouse events reach the control under the pointer and never the form or
// frame behind it. A press captures the mouse: MouseMove and MouseUp go to
// the pressed control wherever the pointer goes until the button is released.
// Event coordinates are in the receiver's scale (twips, or the picture box's
// ScaleMode), measured from its client area's top-left corner. Shapes and
// lines take no mouse input: what lies under them receives it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/mouse_pointer.h"

namespace runtime {

class Container;
namespace detail {
class ControlImpl;
}

// button: LeftButton / RightButton / MiddleButton; shift: ShiftMask | CtrlMask | AltMask.
using MouseHandler = std::function<void(int button, int shift, float x, float y)>;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const;
    Container& Parent() const;

    float Left() const;
    void SetLeft(float twips);
    float Top() const;
    void SetTop(float twips);
    float Width() const;
    // Negative values raise platform::RuntimeError::InvalidPropertyValue() (380)
    // and change nothing (every control; the picture box also raises 7, see there).
    void SetWidth(float twips);
    float Height() const;
    void SetHeight(float twips);
    // Left and top, then width and height when given (negative ones raise 380).
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);

    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    const std::string& ToolTipText() const;
    void SetToolTipText(std::string text);  // empty: no tooltip

    int16_t MousePointer() const;           // see mouse_pointer.h
    void SetMousePointer(int16_t pointer);  // unknown codes fall back to the arrow
    const std::string& MouseIcon() const;
    void SetMouseIcon(std::string icon);    // CanClickIcon, or an icon file / ":/resource" path

    // 0 brings the control to the front of its siblings, 1 sends it to the back.
    // Controls added later lie on top of those added before.
    void ZOrder(int position = 0);

    // Repaints the control on the screen now.
    void Refresh();

    std::function<void()> OnClick;  // press and release of the left button over the control
    MouseHandler OnMouseDown;
    MouseHandler OnMouseMove;
    MouseHandler OnMouseUp;

    // The runtime's side of the control (its widget); opaque to the program.
    detail::ControlImpl& Impl() const { return *impl_; }

protected:
    explicit Control(std::unique_ptr<detail::ControlImpl> impl);

private:
    std::unique_ptr<detail::ControlImpl> impl_;
};

}  // namespace runtime
