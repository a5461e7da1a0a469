#pragma once
// The toolkit's style, with one icon for each standard picture for the whole
// run. The style makes a new icon at every request, and every new icon's
// pixmaps go into the toolkit's pixmap cache under keys of their own: each
// Save As dialog and message box left its icons there, unused, and the heap
// grew with every one until the cache was full (10 MiB of pixels).

namespace runtime::detail {

// Installs the style on the application; call once, after it is made.
void ShareStandardIcons();

}  // namespace runtime::detail
