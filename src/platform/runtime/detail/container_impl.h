#pragma once
// The widget a container's controls live in. Runtime-internal.

#include <QPointer>
#include <QWidget>

#include <vector>

namespace runtime::detail {

class ControlImpl;

class ContainerImpl {
public:
    explicit ContainerImpl(QWidget* host = nullptr) : host_(host) {}
    void SetHost(QWidget* host) { host_ = host; }
    QWidget* Host() const { return host_.data(); }

    // Controls docked to an edge follow the host's size.
    void AddDocked(ControlImpl* control);
    void RemoveDocked(ControlImpl* control);
    void HostResized();

private:
    QPointer<QWidget> host_;
    std::vector<ControlImpl*> docked_;
};

}  // namespace runtime::detail
