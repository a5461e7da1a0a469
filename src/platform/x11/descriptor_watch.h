#pragma once
// The display layer hears from the X server between the program's own events
// on connections of its own; the toolkit's event loop runs the program, so it
// is the one that watches their descriptors. The runtime installs the watcher,
// as it does the paint pump.

#include <functional>
#include <memory>

namespace x11 {

// Runs ready each time descriptor can be read, until the handle it gives
// back is let go; a null handle when it cannot watch.
using DescriptorWatcher = std::function<std::shared_ptr<void>(int descriptor, std::function<void()> ready)>;
void SetDescriptorWatcher(DescriptorWatcher watcher);

// Through the installed watcher; null when none is installed.
std::shared_ptr<void> WatchDescriptor(int descriptor, std::function<void()> ready);

}  // namespace x11
