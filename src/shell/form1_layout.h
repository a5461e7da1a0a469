#pragma once
// The main window's design settings: positions, sizes, looks and tooltips of
// every control, the menu items' design states.

namespace tarnvel {

class Form1;

void LayOutForm1(Form1& form);

}  // namespace tarnvel
