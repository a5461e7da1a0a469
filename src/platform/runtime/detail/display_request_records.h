#pragma once
// The toolkit sends a few requests through its Xlib display (window titles,
// themed cursors). Xlib keeps a record of each until it next waits for a
// reply, which, with the toolkit reading its events through xcb, it never does
// by itself: the records pile up for the program's whole life. This keeps them
// retired. Runtime-internal.

namespace runtime::detail {

// Installed for the application's life; a no-op off X11.
void StartRetiringDisplayRequests();
void StopRetiringDisplayRequests();

}  // namespace runtime::detail
