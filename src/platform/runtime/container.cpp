/*
 * Destroys and finds the controls a container owns, and keeps the list of docked controls that
 * follow its size. That list holds plain pointers, which ControlImpl's destructor takes out again.
 */
#include "runtime/container.h"

#include "runtime/detail/container_impl.h"
#include "runtime/detail/control_impl.h"
#include "runtime/frame.h"

namespace runtime {

Container::~Container() { DestroyControls(); }

// Popping one at a time fixes the order, last added first.
void Container::DestroyControls() {
    while (!controls_.empty()) controls_.pop_back();
}

// Direct controls are searched before any frame, so they win over a nested control of the same
// name.
Control* Container::FindControl(const std::string& name) const {
    for (const auto& control : controls_) {
        if (control->Name() == name) return control.get();
    }
    for (const auto& control : controls_) {
        if (auto* frame = dynamic_cast<Frame*>(control.get())) {
            if (Control* found = frame->FindControl(name)) return found;
        }
    }
    return nullptr;
}

namespace detail {

void ContainerImpl::AddDocked(ControlImpl* control) {
    for (ControlImpl* docked : docked_) {
        if (docked == control) return;
    }
    docked_.push_back(control);
}

void ContainerImpl::RemoveDocked(ControlImpl* control) {
    std::erase(docked_, control);
}

void ContainerImpl::HostResized() {
    for (ControlImpl* docked : docked_) docked->FollowContainer();
}

}  // namespace detail
}  // namespace runtime
