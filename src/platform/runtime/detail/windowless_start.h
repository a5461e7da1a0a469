#pragma once
// A process that shows no window (a grab straight to a file) keeps the
// toolkit off the desktop's session services. Runtime-internal.

namespace runtime::detail {

// Before the toolkit's application object. Without a session bus, the first
// thing that asks for one (the menu bar's global-menu probe, a platform
// theme, GTK's accessibility bridge) makes D-Bus start a bus through
// dbus-launch, and that bus outlives the run. Such a process starts no
// programs, so what it changes of its own environment reaches nobody.
void StartWithoutSessionServices();

}  // namespace runtime::detail
