#pragma once
// What holds controls: a form or a frame. Controls are created through Add
// and owned by their container; they live until the container is destroyed.
//
//   class MainWindow : public runtime::Form {
//       runtime::Frame& toolbar = Add<runtime::Frame>("toolbar");
//       runtime::Label& wholeScreenButton = toolbar.Add<runtime::Label>("wholeScreenButton");
//   };
//
// Controls added later lie on top of those added before (the stacking order).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/control.h"

namespace runtime {

namespace detail {
class ContainerImpl;
}

class Container {
public:
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    template <class ControlType>
    ControlType& Add(std::string name) {
        std::unique_ptr<ControlType> control(new ControlType(*this, std::move(name)));
        ControlType& added = *control;
        controls_.push_back(std::move(control));
        return added;
    }

    // The controls directly inside, in the order they were added.
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
    // A control of this container or of a frame inside it, by name; null if none.
    Control* FindControl(const std::string& name) const;

    // The runtime's side (the widget children live in); opaque to the program.
    virtual detail::ContainerImpl& ContainerHost() const = 0;

protected:
    Container() = default;
    // Destroys the controls, last added first; derived destructors call it
    // before they release their own window.
    void DestroyControls();

private:
    std::vector<std::unique_ptr<Control>> controls_;
};

}  // namespace runtime
