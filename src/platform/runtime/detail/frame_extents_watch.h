#pragma once
// The window manager tells the size of its frame (_NET_FRAME_EXTENTS) only
// after a window is shown, often after the form's first Resize ran with a
// guess. This watch sees the news arrive and raises Resize again for that form
// once the toolkit knows the new outer size. Runtime-internal.

namespace runtime::detail {

// Installed for the application's life; a no-op off X11.
void StartFrameExtentsWatch();
void StopFrameExtentsWatch();

}  // namespace runtime::detail
