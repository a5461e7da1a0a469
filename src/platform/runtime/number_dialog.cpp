/*
 * Asks for several whole numbers in one modal dialog, with a labelled spin box for each field, and
 * returns them in the order of the fields, or no value when cancelled. The widgets are children of
 * a dialog on the stack, so they are read before the function returns and go with it.
 */
#include "runtime/number_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include "runtime/detail/dialog_placement.h"
#include "runtime/detail/form_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

namespace {

// Opens over the main window, on its monitor.
class NumberDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        detail::PlaceOverMainWindow(*this);
    }
};

}  // namespace

std::optional<std::vector<int32_t>> AskNumbers(const std::string& caption, const std::vector<NumberField>& fields) {
    NumberDialog dialog(detail::ActiveFormWindow());
    dialog.setWindowTitle(detail::ToQString(caption));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QFormLayout(&dialog);
    std::vector<QSpinBox*> boxes;
    for (const NumberField& field : fields) {
        auto* box = new QSpinBox(&dialog);
        // The range must come before the value: a new spin box spans 0 to 99, so 250 set first
        // would be cut to 99 even with a maximum of 500.
        box->setRange(field.minimum, field.maximum);
        box->setValue(field.value);
        box->setAccelerated(true);
        auto* label = new QLabel(detail::ToQString(field.label), &dialog);
        // An '&' in the label then makes its access key move to this box.
        label->setBuddy(box);
        layout->addRow(label, box);
        boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (!boxes.empty()) {
        boxes.front()->setFocus();
        // With the text selected, the first digit typed replaces the old value.
        boxes.front()->selectAll();
    }
    // Escape and closing the window count as cancel too. With no fields, OK still returns an empty
    // list, which differs from no value.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<int32_t> numbers;
    for (QSpinBox* box : boxes) {
        box->interpretText();  // what was typed but not yet taken
        numbers.push_back(box->value());
    }
    return numbers;
}

}  // namespace runtime
