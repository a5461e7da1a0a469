/*
 * Shows a modal message box and returns the code of the button chosen. One integer carries both
 * the icon and the set of buttons, in separate bits. The set becomes a list of buttons with their
 * results, which then serves to create the buttons, to pick the default and escape buttons, and to
 * turn the clicked button back into a result.
 */
#include "runtime/message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "runtime/app.h"
#include "runtime/detail/dialog_placement.h"
#include "runtime/detail/form_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

namespace {

// Opens over the main window, on its monitor.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // takes its final size
        detail::PlaceOverMainWindow(*this);
    }
};

QMessageBox::Icon IconFor(int buttonsAndIcon) {
    // 0x34, for example, is 0x30 for the warning icon plus 4 for Yes and No; the two masks take
    // these apart.
    switch (buttonsAndIcon & 0x70) {
        case MsgCritical: return QMessageBox::Critical;
        case MsgQuestion: return QMessageBox::Question;
        case MsgExclamation: return QMessageBox::Warning;
        case MsgInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int MsgBox(const std::string& text, int buttonsAndIcon, const std::optional<std::string>& caption) {
    MessageBox box(detail::ActiveFormWindow());
    box.setIcon(IconFor(buttonsAndIcon));
    box.setWindowTitle(detail::ToQString(caption.value_or(App().Title())));
    box.setText(detail::ToQString(text));
    // Otherwise the toolkit guesses the format, and text that looks like HTML would be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);

    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (buttonsAndIcon & 0x7) {
        case MsgOkCancel:
            choices = {{QMessageBox::Ok, MsgResultOk}, {QMessageBox::Cancel, MsgResultCancel}};
            break;
        case 3:
            choices = {{QMessageBox::Yes, MsgResultYes}, {QMessageBox::No, MsgResultNo},
                       {QMessageBox::Cancel, MsgResultCancel}};
            break;
        case MsgYesNo:
            choices = {{QMessageBox::Yes, MsgResultYes}, {QMessageBox::No, MsgResultNo}};
            break;
        // Any other code, 0 included, gives a single OK button.
        default:
            choices = {{QMessageBox::Ok, MsgResultOk}};
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices) buttons |= choice.button;
    box.setStandardButtons(buttons);
    // The order in the lists above matters: the first button is the default that Enter presses,
    // and the last is the one Escape stands for. For Yes and No, Escape therefore returns
    // MsgResultNo.
    box.setDefaultButton(choices.front().button);
    box.setEscapeButton(choices.size() == 1 ? choices.front().button : choices.back().button);

    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    // Compared by button, not by position, since the platform's style decides in which order the
    // buttons are shown.
    for (const Choice& choice : choices) {
        if (choice.button == clicked) return choice.result;
    }
    // Reached when the box ended without one of the listed buttons, for instance when it was
    // closed from code.
    return choices.size() == 1 ? choices.front().result : MsgResultCancel;
}

}  // namespace runtime
