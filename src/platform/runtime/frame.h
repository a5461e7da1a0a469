#pragma once
// A frame: a control that holds other controls (positions relative to its
// own top-left corner, twips). It receives the mouse over its background,
// so the form behind it gets nothing there. Hiding it hides its children.

#include <cstdint>
#include <string>

#include "runtime/colors.h"
#include "runtime/container.h"
#include "runtime/control.h"

namespace runtime {

class Frame : public Control, public Container {
public:
    ~Frame() override;
    int16_t BorderStyle() const;
    void SetBorderStyle(int16_t style);  // 0 none, 1 single line (default)
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    Color BackColor() const;
    void SetBackColor(Color color);      // default: the button face colour

    detail::ContainerImpl& ContainerHost() const override;

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    Frame(Container& parent, std::string name);
    Impl& Panel() const;
};

}  // namespace runtime
