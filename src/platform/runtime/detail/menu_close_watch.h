#pragma once
// The toolkit takes a menu off the screen just before it runs the item chosen
// from it, and the screen shows it until the server, the windows beneath and a
// compositing manager have repainted. This watch tells the display layer as
// the menu is about to close (its close event comes before it is hidden), so
// that a screen read the command makes waits until the menu is gone; the
// display layer forgets it once the loop is back, when the command has run.
// Runtime-internal.

class QAction;
class QMenu;

namespace runtime::detail {

// Watches the menu for its life; opener is the item that opens it, in a menu bar or a menu.
void WatchMenuClosing(QMenu& menu, QAction& opener);

}  // namespace runtime::detail
