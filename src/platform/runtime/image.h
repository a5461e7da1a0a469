#pragma once
// An image control: shows an icon. Without Stretch the icon is drawn at the
// top-left at its own pixel size (a scalable icon: its declared size); with
// Stretch it fills the control. It receives the mouse over its rectangle.

#include <string>

#include "runtime/control.h"

namespace runtime {

class Image : public Control {
public:
    // An icon file or Qt resource path (":/icons/save.svg"); empty for none.
    // A path that cannot be read leaves the control empty.
    const std::string& Picture() const;
    void SetPicture(std::string iconPath);
    bool Stretch() const;
    void SetStretch(bool on);

    class Impl;  // the runtime's side, opaque to the program

private:
    friend class Container;
    Image(Container& parent, std::string name);
    Impl& Icon() const;
};

}  // namespace runtime
