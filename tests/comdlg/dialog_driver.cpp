/*
 * Answers modal Qt windows from inside the event loop that keeps the test's own call blocked. An
 * answer is armed on a polling timer, the test then makes the call that opens the window, and the
 * timer fires within that window's loop and passes it on. The typing, choosing and pressing
 * helpers are for use in such answers and send key and mouse events through QTest instead of
 * setting values. A second, single-shot timer rejects a window that its answer leaves open, so the
 * test fails instead of hanging.
 */
#include "dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace comdlgtest {
namespace {

constexpr int kPollMs = 10;
constexpr int kOpenWithinMs = 5000;
constexpr int kClosedWithinMs = 8000;

template <class Window>
void WhenModalOpens(std::function<void(Window&)> answer) {
    auto* timer = new QTimer(qApp);
    // Shared because a lambda that isn't mutable can't change its own copy; the count must last
    // from one poll to the next, up to 500 of them.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, answer = std::move(answer)] {
        // A modal window of another type casts to null, so an answer armed for a message box waits
        // quietly while the save dialog is on top.
        Window* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            *waited += kPollMs;
            if (*waited < kOpenWithinMs) return;
            ADD_FAILURE() << "no " << Window::staticMetaObject.className() << " opened";
            timer->deleteLater();
            timer->stop();
            return;
        }
        // Stop before answering: the answer can open a nested event loop, say a message box after
        // Save, and a running timer would start the same answer again there. The deletion is
        // deferred because this lambda belongs to the timer's connection.
        timer->stop();
        timer->deleteLater();
        const QPointer<Window> opened(window);
        // Set before the answer runs, since the answer itself may block. The QPointer turns null
        // if the window is destroyed in the meantime.
        QTimer::singleShot(kClosedWithinMs, qApp, [opened] {
            if (!opened || !opened->isVisible()) return;
            ADD_FAILURE() << opened->metaObject()->className() << " was left open";
            opened->reject();
        });
        answer(*window);
    });
    timer->start(kPollMs);
}

QAbstractButton* DialogButton(QFileDialog& dialog, QDialogButtonBox::StandardButton which) {
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QAbstractButton* button = box->button(which)) return button;
    return nullptr;
}

void Click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

void WhenSaveDialogOpens(std::function<void(QFileDialog&)> answer) { WhenModalOpens<QFileDialog>(std::move(answer)); }
void WhenMessageBoxOpens(std::function<void(QMessageBox&)> answer) { WhenModalOpens<QMessageBox>(std::move(answer)); }

void TypeFileName(QFileDialog& dialog, const QString& name) {
    auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(nameBox);
    nameBox->setFocus();
    nameBox->selectAll();
    QTest::keyClick(nameBox, Qt::Key_Delete);
    for (const QChar character : name) {
        if (character.unicode() < 0x80)
            QTest::keyClick(nameBox, character.toLatin1());
        else  // no key of its own on the test keyboard: the text alone, as an input method sends it
            QTest::sendKeyEvent(QTest::Click, nameBox, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

void ChooseFileType(QFileDialog& dialog, int entry) {
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(types);
    // Past the last entry the Down key moves nothing, and the loop below would never end.
    ASSERT_LT(entry, types->count());
    types->setFocus();
    while (types->currentIndex() < entry) QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > entry) QTest::keyClick(types, Qt::Key_Up);
}

void PressSave(QFileDialog& dialog) { Click(DialogButton(dialog, QDialogButtonBox::Save)); }
void PressCancel(QFileDialog& dialog) { Click(DialogButton(dialog, QDialogButtonBox::Cancel)); }
void Press(QMessageBox& box, QMessageBox::StandardButton button) { Click(box.button(button)); }

void WhenSaveDialogOpensSaveAs(const QString& folder, const QString& name) {
    WhenSaveDialogOpens([folder, name](QFileDialog& dialog) {
        dialog.setDirectory(folder);
        TypeFileName(dialog, name);
        PressSave(dialog);
    });
}

}  // namespace comdlgtest
