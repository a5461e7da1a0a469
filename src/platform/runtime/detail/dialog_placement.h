#pragma once
// Where message boxes and dialogs open: over the main window, on its monitor.
// Runtime-internal (the save-file dialog uses it too).

class QWidget;

namespace runtime::detail {

// The main window: the first loaded form that is shown; null when none is.
QWidget* MainFormWindow();

// Moves a dialog that is about to open so that it is centred over the main
// window and lies wholly on that window's monitor (as far as it fits there).
// Called from the dialog's show event, once it has its size and before the
// window is mapped. Without a shown main window the toolkit places it.
void PlaceOverMainWindow(QWidget& dialog);

}  // namespace runtime::detail
