#pragma once
// Answering the save-file dialog and the message boxes it opens the way a
// user does: wait for the modal window, type into it, press its buttons.
// An answer is armed before the call that opens the window.

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <functional>

namespace comdlgtest {

// Runs the answer on the first save-file dialog (message box) that becomes
// the active modal window within a few seconds; a test failure if none does,
// or if the window is still open a few seconds after the answer.
void WhenSaveDialogOpens(std::function<void(QFileDialog&)> answer);
void WhenMessageBoxOpens(std::function<void(QMessageBox&)> answer);

// Types the name into the dialog's name box, key by key, over what it held.
void TypeFileName(QFileDialog& dialog, const QString& name);
// Picks an entry (0-based) of the file-type list with the keyboard.
void ChooseFileType(QFileDialog& dialog, int entry);
void PressSave(QFileDialog& dialog);
void PressCancel(QFileDialog& dialog);
void Press(QMessageBox& box, QMessageBox::StandardButton button);

// The usual answer: go to the folder, type the name, press Save.
void WhenSaveDialogOpensSaveAs(const QString& folder, const QString& name);

}  // namespace comdlgtest
