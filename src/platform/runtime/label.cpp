/*
 * Draws a caption over an optional filled back. The control's fields hold the whole state: each
 * setter stores its value and asks for a repaint, and the widget reads the fields through a
 * reference when it paints. The setters for back style and alignment refuse unknown codes, so
 * painting can rely on the codes being in range.
 */
#include "runtime/label.h"

#include <QPainter>

#include "numbers/runtime_error.h"
#include "runtime/container.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

class Label::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    std::string caption;
    int16_t backStyle = 1;
    int16_t alignment = 0;
    Color backColor = SystemColorButtonFace;
    Color foreColor = SystemColorWindowText;
    runtime::Font font;
};

namespace {

class LabelWidget : public detail::ControlWidget {
public:
    LabelWidget(Label::Impl& label, QWidget* parent) : ControlWidget(label, parent), label_(label) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // With style 0 nothing is filled and the caption goes over whatever is already there.
        if (label_.backStyle == 1) painter.fillRect(rect(), detail::ToQColor(label_.backColor));
        painter.setFont(detail::ToQFont(label_.font));
        painter.setPen(detail::ToQColor(label_.foreColor));
        // Long text wraps at the control's width and starts at the top; lines that do not fit the
        // height are cut off at the bottom. "&Save" shows Save with the S underlined, "A && B"
        // shows A & B.
        int flags = Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
        // The last branch stands for 0 alone, as SetAlignment lets only 0 to 2 through.
        flags |= label_.alignment == 1 ? Qt::AlignRight : label_.alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        painter.drawText(rect(), flags, detail::ToQString(label_.caption));
    }

private:
    Label::Impl& label_;
};

}  // namespace

Label::Impl::Impl(Container& parent, std::string name) : ControlImpl(parent, std::move(name)) {
    width = 1200;
    height = 255;
    AttachWidget(new LabelWidget(*this, &ParentWidget()));
}

Label::Label(Container& parent, std::string name) : Control(std::make_unique<Impl>(parent, std::move(name))) {}

// Holds because the constructor gives Control a Label::Impl; another type there would make this
// cast undefined.
Label::Impl& Label::Text() const { return static_cast<Impl&>(Control::Impl()); }

// The reference is to the stored text itself, so it shows a later SetCaption; copy it to keep the
// old caption.
const std::string& Label::Caption() const { return Text().caption; }
void Label::SetCaption(std::string caption) {
    Text().caption = std::move(caption);
    // update() only schedules a paint, so several setters called in a row normally cost one
    // repaint.
    if (QWidget* widget = Text().Widget()) widget->update();
}
int16_t Label::BackStyle() const { return Text().backStyle; }
void Label::SetBackStyle(int16_t style) {
    // Thrown before anything is stored, so a refused call leaves the old style in place.
    if (style != 0 && style != 1) throw platform::RuntimeError::InvalidPropertyValue();
    Text().backStyle = style;
    if (QWidget* widget = Text().Widget()) widget->update();
}
int16_t Label::Alignment() const { return Text().alignment; }
void Label::SetAlignment(int16_t alignment) {
    // -1 and 3 throw, and the old alignment stays.
    if (alignment < 0 || alignment > 2) throw platform::RuntimeError::InvalidPropertyValue();
    Text().alignment = alignment;
    if (QWidget* widget = Text().Widget()) widget->update();
}
Color Label::BackColor() const { return Text().backColor; }
void Label::SetBackColor(Color color) {
    Text().backColor = color;
    if (QWidget* widget = Text().Widget()) widget->update();
}
Color Label::ForeColor() const { return Text().foreColor; }
void Label::SetForeColor(Color color) {
    Text().foreColor = color;
    if (QWidget* widget = Text().Widget()) widget->update();
}
const runtime::Font& Label::Font() const { return Text().font; }
void Label::SetFont(const runtime::Font& font) {
    Text().font = font;
    if (QWidget* widget = Text().Widget()) widget->update();
}

}  // namespace runtime
