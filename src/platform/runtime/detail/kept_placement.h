#pragma once
// Whether a window placement kept from an earlier run may be used.
// Runtime-internal.

#include <QByteArray>

namespace runtime::detail {

// The smallest inside a kept placement may give a window, in pixels at 96 DPI:
// enough to see it and take hold of it.
constexpr int kSmallestPlacedWidthAt96 = 120;
constexpr int kSmallestPlacedHeightAt96 = 60;

// True when the placement (the toolkit's saved geometry) puts the window,
// its frame and title bar as they were then, wholly on one of the monitors
// there are now, its inside at least the smallest size; its normal place
// when it was kept maximized. A placement of no size would make a window
// that never appears, and one larger than the monitor hides its title bar.
bool PlacementFitsAMonitor(const QByteArray& placement);

}  // namespace runtime::detail
