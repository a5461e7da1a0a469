/*
 * Holds the one installed watcher and forwards requests to it; a negative descriptor is turned
 * away with a null handle before the watcher sees it.
 */
#include "x11/descriptor_watch.h"

#include <utility>

namespace x11 {

namespace {

DescriptorWatcher& Watcher() {
    static DescriptorWatcher watcher;
    return watcher;
}

}  // namespace

void SetDescriptorWatcher(DescriptorWatcher watcher) { Watcher() = std::move(watcher); }

std::shared_ptr<void> WatchDescriptor(int descriptor, std::function<void()> ready) {
    if (!Watcher() || descriptor < 0) return nullptr;
    return Watcher()(descriptor, std::move(ready));
}

}  // namespace x11
