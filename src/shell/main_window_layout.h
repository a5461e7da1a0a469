#pragma once
// The main window's design settings: positions, sizes, looks and tooltips of
// every control, the menu items' design states.

namespace tarnvel {

class MainWindow;

void LayOutMainWindow(MainWindow& form);

}  // namespace tarnvel
