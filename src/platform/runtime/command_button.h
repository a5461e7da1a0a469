#pragma once
// A push button with a caption; OnClick when pressed and released over it.

#include <string>

#include "runtime/control.h"
#include "runtime/font.h"

namespace runtime {

class CommandButton : public Control {
public:
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    const runtime::Font& Font() const;
    void SetFont(const runtime::Font& font);

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    CommandButton(Container& parent, std::string name);
    Impl& Button() const;
};

}  // namespace runtime
