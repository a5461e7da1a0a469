/*
 * Backs the button with a QPushButton and keeps the caption and font beside it: setters store the
 * value and then pass it to the widget, getters return the stored one. Clicks come from Qt's own
 * clicked signal, not from the mouse routing that ControlWidget uses.
 */
#include "runtime/command_button.h"

#include <QPushButton>

#include "runtime/container.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

class CommandButton::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
    std::string caption;
    runtime::Font font;
};

CommandButton::Impl::Impl(Container& parent, std::string name) : ControlImpl(parent, std::move(name)) {
    // Twips, set before AttachWidget because that places the widget from them; at 15 twips per
    // pixel this is 81 by 33 pixels.
    width = 1215;
    height = 495;
    auto* button = new QPushButton(&ParentWidget());
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    button->setFont(detail::ToQFont(font));
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        // The owner is null until the Control constructor has taken over this object.
        if (owner) detail::RaiseEvent(owner->OnClick);
    });
    AttachWidget(button);
}

CommandButton::CommandButton(Container& parent, std::string name)
    : Control(std::make_unique<Impl>(parent, std::move(name))) {}

CommandButton::Impl& CommandButton::Button() const { return static_cast<Impl&>(Control::Impl()); }

const std::string& CommandButton::Caption() const { return Button().caption; }
void CommandButton::SetCaption(std::string caption) {
    Button().caption = std::move(caption);
    // Reads the stored caption, since the argument has been moved from.
    Button().Button()->setText(detail::ToQString(Button().caption));
}
const runtime::Font& CommandButton::Font() const { return Button().font; }
void CommandButton::SetFont(const runtime::Font& font) {
    Button().font = font;
    Button().Button()->setFont(detail::ToQFont(font));
}

}  // namespace runtime
