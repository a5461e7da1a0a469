#pragma once
// The Grab menu's remembered choices: the delay, the pointer, hiding
// Tarnvel. Each is kept between runs as soon as it changes.

namespace tarnvel {

class MainWindow;

// Checks the items as they were last left, and hands the choices to the grabs.
void LoadGrabSettings(MainWindow& window);

void ChooseDelay(MainWindow& window, int seconds);
void ToggleIncludePointer(MainWindow& window);
void ToggleHideTarnvel(MainWindow& window);

// The delay whose item is checked, seconds.
int CheckedDelaySeconds(MainWindow& window);

}  // namespace tarnvel
