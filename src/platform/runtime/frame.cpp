/*
 * Implements a control that paints its own background, etched border and caption and hosts other
 * controls inside the same widget. Setters store a value in the Impl and request a repaint; the
 * widget's paint handler reads those fields back through a reference, so the Impl holds the only
 * copy. Size changes reach the child container by two paths, the program's ResizeTo and the
 * widget's resize event.
 */
#include "runtime/frame.h"

#include <QPainter>
#include <QResizeEvent>

#include "numbers/runtime_error.h"
#include "runtime/detail/container_impl.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

class Frame::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    void ResizeTo(float newWidth, float newHeight) override {
        ControlImpl::ResizeTo(newWidth, newHeight);
        children.HostResized();  // also while hidden, when no resize event comes
    }
    int16_t borderStyle = 1;
    std::string caption;
    Color backColor = SystemColorButtonFace;
    detail::ContainerImpl children;
};

namespace {

class FrameWidget : public detail::ControlWidget {
public:
    FrameWidget(Frame::Impl& frame, QWidget* parent) : ControlWidget(frame, parent), frame_(frame) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), detail::ToQColor(frame_.backColor));
        const QFontMetrics metrics(detail::ToQFont(Font{}));
        const int captionHeight = frame_.caption.empty() ? 0 : metrics.height();
        // The size test keeps the two inset rectangles from being drawn on a widget with no room
        // for them. The top edge sits at half the caption's height, so with 16 pixel metrics it
        // runs at y = 8, through the middle of the text.
        if (frame_.borderStyle == 1 && width() > 1 && height() > 1) {
            // An etched line: shadow outside, highlight inside.
            const QRect outer = rect().adjusted(0, captionHeight / 2, -1, -1);
            painter.setPen(detail::ToQColor(0x80000010));
            painter.drawRect(outer.adjusted(0, 0, -1, -1));
            painter.setPen(detail::ToQColor(0x80000014));
            painter.drawRect(outer.adjusted(1, 1, 0, 0));
        }
        if (!frame_.caption.empty()) {
            painter.setFont(detail::ToQFont(Font{}));
            const QString text = detail::ToQString(frame_.caption);
            const QRect textRect(8, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
            // Painted after the border, since this fill cuts the gap in the top line. A 40 pixel
            // text gets a 44 pixel box from x = 8, leaving 2 pixels on either side.
            painter.fillRect(textRect, detail::ToQColor(frame_.backColor));
            painter.setPen(detail::ToQColor(SystemColorWindowText));
            painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text);
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        ControlWidget::resizeEvent(event);
        frame_.children.HostResized();
    }

private:
    Frame::Impl& frame_;
};

}  // namespace

Frame::Impl::Impl(Container& parent, std::string name) : ControlImpl(parent, std::move(name)) {
    width = 2000;
    height = 1500;
    auto* widget = new FrameWidget(*this, &ParentWidget());
    children.SetHost(widget);
    AttachWidget(widget);
}

Frame::Frame(Container& parent, std::string name) : Control(std::make_unique<Impl>(parent, std::move(name))) {}

// Destroys the child controls while ContainerHost() still resolves to this class and the Impl
// holding their container is alive; the base destructors run after this body.
Frame::~Frame() { DestroyControls(); }

Frame::Impl& Frame::Panel() const { return static_cast<Impl&>(Control::Impl()); }

detail::ContainerImpl& Frame::ContainerHost() const { return Panel().children; }

int16_t Frame::BorderStyle() const { return Panel().borderStyle; }
void Frame::SetBorderStyle(int16_t style) {
    // Checked before the store, so a rejected style leaves the old one in place.
    if (style != 0 && style != 1) throw platform::RuntimeError::InvalidPropertyValue();
    Panel().borderStyle = style;
    if (QWidget* widget = Panel().Widget()) widget->update();
}
const std::string& Frame::Caption() const { return Panel().caption; }
void Frame::SetCaption(std::string caption) {
    Panel().caption = std::move(caption);
    if (QWidget* widget = Panel().Widget()) widget->update();
}
Color Frame::BackColor() const { return Panel().backColor; }
void Frame::SetBackColor(Color color) {
    Panel().backColor = color;
    if (QWidget* widget = Panel().Widget()) widget->update();
}

}  // namespace runtime
