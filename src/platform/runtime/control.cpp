/*
 * Carries a control's properties and mouse input between the program and its Qt widget. Setters
 * store the value in ControlImpl and then apply it to the widget if there is one, so the stored
 * value is what getters return. Mouse events go the other way: ControlWidget hands them to
 * HandleMouse, which collects the owner's handlers and scale, and DeliverMouse converts the event
 * and raises them. The owner is linked only after the ControlImpl has been built.
 */
#include "runtime/control.h"

#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

#include "numbers/runtime_error.h"
#include "runtime/container.h"
#include "runtime/detail/container_impl.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"
#include "runtime/mouse_pointer.h"

namespace runtime {
namespace detail {

ControlWidget::ControlWidget(ControlImpl& control, QWidget* parent) : QWidget(parent), control_(control) {
    // Without tracking, Qt sends moves only while a button is held, and OnMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
}

void ControlWidget::mousePressEvent(QMouseEvent* event) { control_.HandleMouse(MouseAction::Press, *event); }
void ControlWidget::mouseMoveEvent(QMouseEvent* event) { control_.HandleMouse(MouseAction::Move, *event); }
void ControlWidget::mouseReleaseEvent(QMouseEvent* event) { control_.HandleMouse(MouseAction::Release, *event); }
// A second press arrives as a double click; it is a press like any other.
void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) { control_.HandleMouse(MouseAction::Press, *event); }

namespace {

// The one button that caused a press or release; any other button gives 0, and the event is still
// raised.
int ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return LeftButton;
        case Qt::RightButton: return RightButton;
        case Qt::MiddleButton: return MiddleButton;
        default: return 0;
    }
}

// For moves, where several buttons can be down at once: left and right together give LeftButton |
// RightButton.
int ButtonsHeld(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= LeftButton;
    if (buttons & Qt::RightButton) code |= RightButton;
    if (buttons & Qt::MiddleButton) code |= MiddleButton;
    return code;
}

int ShiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= CtrlMask;
    if (modifiers & Qt::AltModifier) shift |= AltMask;
    return shift;
}

}  // namespace

void DeliverMouse(MouseAction action, QMouseEvent& event, QWidget& widget, const MouseTarget& target,
                  double xPixelsToScale, double yPixelsToScale, double originX, double originY) {
    event.accept();
    NotePointerPlace(event);
    const QPointF position = event.position();
    // The origin is taken off in pixels before scaling: at pixel 12, with an origin of 2 and 15
    // twips per pixel, x is 150.
    const float x = static_cast<float>((position.x() - originX) * xPixelsToScale);
    const float y = static_cast<float>((position.y() - originY) * yPixelsToScale);
    const int shift = ShiftState(event.modifiers());
    // The widget may be destroyed by a handler (a form disposed at once is
    // not allowed, but a control's own container may be hidden): keep watch.
    QPointer<QWidget> alive(&widget);
    switch (action) {
        case MouseAction::Press:
            if (target.down) RaiseEvent(*target.down, ButtonCode(event.button()), shift, x, y);
            break;
        case MouseAction::Move:
            if (target.move) RaiseEvent(*target.move, ButtonsHeld(event.buttons()), shift, x, y);
            break;
        case MouseAction::Release: {
            // Read before the handler runs, because the Click test below needs it afterwards.
            const int button = ButtonCode(event.button());
            if (target.up) RaiseEvent(*target.up, button, shift, x, y);
            // MouseUp comes before Click, and its handler may have destroyed the widget, so alive
            // is tested before the widget or the click handler is used. A release outside the
            // widget raises MouseUp alone.
            if (alive && button == LeftButton && target.click && widget.rect().contains(position.toPoint())) {
                RaiseEvent(*target.click);
            }
            break;
        }
    }
}

ControlImpl::ControlImpl(Container& parentContainer, std::string controlName)
    : parent(parentContainer), host(parentContainer.ContainerHost()), name(std::move(controlName)) {}

// Leaving the docked list first keeps a later resize from reaching a dead control. The QPointer is
// null if Qt has already deleted the widget along with its parent, and deleting null does nothing.
ControlImpl::~ControlImpl() {
    host.RemoveDocked(this);
    delete widget_.data();
}

QWidget& ControlImpl::ParentWidget() const { return *host.Host(); }

// Places the widget from the stored geometry, so a concrete control sets its default size
// beforehand. Visibility comes last, so that the widget first appears in its proper place and with
// its cursor.
void ControlImpl::AttachWidget(QWidget* widget) {
    widget_ = widget;
    PlaceWidget();
    ApplyCursor();
    widget->setVisible(visible);
}

void ControlImpl::ResizeTo(float newWidth, float newHeight) {
    width = newWidth;
    height = newHeight;
    PlaceWidget();
}

void ControlImpl::PlaceWidget() {
    if (!widget_) return;
    // Position and size are rounded separately, so edges can differ by a pixel from the rounded
    // sum: at 15 twips per pixel, left 100 and width 100 give 7 + 7 = 14, while 200 twips alone
    // would give 13.
    widget_->setGeometry(PixelsX(left), PixelsY(top), std::max(0, PixelsX(width)), std::max(0, PixelsY(height)));
}

double ControlImpl::PixelsToScaleX() const { return TwipsPerPixelX(); }
double ControlImpl::PixelsToScaleY() const { return TwipsPerPixelY(); }

void ControlImpl::HandleMouse(MouseAction action, QMouseEvent& event) {
    if (!widget_ || !owner) return;
    // Pointers to the owner's handlers rather than copies, so a Click handler assigned during
    // MouseUp is the one raised.
    MouseTarget target{&owner->OnMouseDown, &owner->OnMouseMove, &owner->OnMouseUp, &owner->OnClick};
    DeliverMouse(action, event, *widget_, target, PixelsToScaleX(), PixelsToScaleY(), ClientOriginX(),
                 ClientOriginY());
}

void ControlImpl::ApplyCursor() {
    if (widget_) widget_->setCursor(CursorFor(mousePointer, mouseIcon));
}

void ControlImpl::ApplyToolTip() {
    if (widget_) widget_->setToolTip(ToQString(toolTip));
}

}  // namespace detail

namespace {

void CheckSize(float twips) {
    // The negated comparison also rejects NaN, for which every ordering test is false; infinity
    // needs the second test. Zero is accepted.
    if (!(twips >= 0.0f) || !std::isfinite(twips)) throw platform::RuntimeError::InvalidPropertyValue();
}

}  // namespace

Control::Control(std::unique_ptr<detail::ControlImpl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

Control::~Control() = default;

const std::string& Control::Name() const { return impl_->name; }
Container& Control::Parent() const { return impl_->parent; }

float Control::Left() const { return impl_->left; }
void Control::SetLeft(float twips) {
    // Positions are not checked as sizes are: a negative one puts the control partly or wholly
    // outside its container.
    impl_->left = twips;
    impl_->PlaceWidget();
}
float Control::Top() const { return impl_->top; }
void Control::SetTop(float twips) {
    impl_->top = twips;
    impl_->PlaceWidget();
}
float Control::Width() const { return impl_->width; }
void Control::SetWidth(float twips) {
    CheckSize(twips);
    // ResizeTo is virtual and may raise, so the new width is passed to it and not stored here
    // first.
    impl_->ResizeTo(twips, impl_->height);
}
float Control::Height() const { return impl_->height; }
void Control::SetHeight(float twips) {
    CheckSize(twips);
    impl_->ResizeTo(impl_->width, twips);
}
void Control::Move(float left, float top) {
    impl_->left = left;
    impl_->top = top;
    impl_->PlaceWidget();
}
// Both sizes are checked before either is applied, so a bad height does not leave a new width
// behind. The position changes last, so a ResizeTo that raises leaves the control where it was.
void Control::Move(float left, float top, float width, float height) {
    CheckSize(width);
    CheckSize(height);
    impl_->ResizeTo(width, height);
    Move(left, top);
}

bool Control::Visible() const { return impl_->visible; }
void Control::SetVisible(bool visible) {
    // Kept apart from the widget's own state, since Qt reports a child of a hidden window as not
    // visible whatever was set here.
    impl_->visible = visible;
    if (QWidget* widget = impl_->Widget()) widget->setVisible(visible);
}
bool Control::Enabled() const { return impl_->enabled; }
void Control::SetEnabled(bool enabled) {
    impl_->enabled = enabled;
    if (QWidget* widget = impl_->Widget()) widget->setEnabled(enabled);
}
const std::string& Control::ToolTipText() const { return impl_->toolTip; }
void Control::SetToolTipText(std::string text) {
    impl_->toolTip = std::move(text);
    impl_->ApplyToolTip();
}

int16_t Control::MousePointer() const { return impl_->mousePointer; }
void Control::SetMousePointer(int16_t pointer) {
    impl_->mousePointer = pointer;
    // The cursor depends on both the pointer code and the icon, so either setter works it out
    // again from the pair.
    impl_->ApplyCursor();
}
const std::string& Control::MouseIcon() const { return impl_->mouseIcon; }
void Control::SetMouseIcon(std::string icon) {
    impl_->mouseIcon = std::move(icon);
    impl_->ApplyCursor();
}

void Control::ZOrder(int position) {
    QWidget* widget = impl_->Widget();
    if (!widget) return;
    // Every position other than 0 sends the control to the back, not just 1.
    if (position == 0) {
        widget->raise();
    } else {
        widget->lower();
    }
}

void Control::Refresh() {
    // repaint draws before it returns, where update would wait for the event loop.
    if (QWidget* widget = impl_->Widget()) widget->repaint();
}

}  // namespace runtime
