#pragma once
// The runtime's side of a control: its widget, its geometry in twips and the
// routing of mouse events to the program's handlers. Runtime-internal.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

#include "runtime/control.h"

class QMouseEvent;

namespace runtime {
class Container;
}

namespace runtime::detail {

class ControlImpl;
class ContainerImpl;

// A widget that hands its mouse input to its control. Accepting every event
// keeps it from reaching the container behind.
class ControlWidget : public QWidget {
public:
    ControlWidget(ControlImpl& control, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ControlImpl& control_;
};

// The handlers a mouse event goes to, and the receiver's own scale.
struct MouseTarget {
    MouseHandler* down = nullptr;
    MouseHandler* move = nullptr;
    MouseHandler* up = nullptr;
    std::function<void()>* click = nullptr;
};

enum class MouseAction { Press, Move, Release };

// Turns a Qt mouse event into the runtime's event: button code, shift
// state, position (pixels in the receiving widget) and a Click after a left
// release inside the widget.
void DeliverMouse(MouseAction action, QMouseEvent& event, QWidget& widget, const MouseTarget& target,
                  double xPixelsToScale, double yPixelsToScale, double originX, double originY);

// Keeps where on the screen the pointer was at this event, for PointerAtMouseEvent.
void NotePointerPlace(const QMouseEvent& event);

class ControlImpl {
public:
    ControlImpl(Container& parent, std::string name);
    virtual ~ControlImpl();
    ControlImpl(const ControlImpl&) = delete;
    ControlImpl& operator=(const ControlImpl&) = delete;

    // Made by the concrete control; parented to the container's host widget.
    void AttachWidget(QWidget* widget);
    QWidget* Widget() const { return widget_.data(); }
    QWidget& ParentWidget() const;

    Container& parent;
    ContainerImpl& host;  // the container's widget side, which outlives its controls
    Control* owner = nullptr;
    std::string name;

    float left = 0, top = 0, width = 0, height = 0;  // twips, as set
    bool visible = true;
    bool enabled = true;
    std::string toolTip;
    int16_t mousePointer = 0;
    std::string mouseIcon;

    // Geometry changes go through here; a control that keeps pixels of its
    // size (the picture box) checks and applies the new size in ResizeTo and
    // raises before anything changes.
    virtual void ResizeTo(float newWidth, float newHeight);
    virtual void PlaceWidget();
    // Left/top of a control docked by Align follows its container.
    virtual void FollowContainer() {}

    // The mouse position in the receiver's coordinates.
    virtual double PixelsToScaleX() const;
    virtual double PixelsToScaleY() const;
    virtual double ClientOriginX() const { return 0; }  // pixels from the widget's left to its client area
    virtual double ClientOriginY() const { return 0; }
    void HandleMouse(MouseAction action, QMouseEvent& event);

    void ApplyCursor();
    void ApplyToolTip();

private:
    QPointer<QWidget> widget_;
};

}  // namespace runtime::detail
