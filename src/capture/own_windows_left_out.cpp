/*
 * Excludes the program's visible forms from screen capture for as long as one object lives; the
 * destructor ends the exclusion.
 */
#include "capture/own_windows_left_out.h"

#include "runtime/form.h"

namespace tarnvel {

OwnWindowsLeftOut::OwnWindowsLeftOut(bool leaveOut) {
    if (!leaveOut) return;
    for (runtime::Form* form : runtime::LoadedForms()) {
        if (!form->Visible()) continue;
        const display::HWND window = form->hWnd();
        // Only windows whose exclusion succeeded are remembered, so the destructor touches no
        // others.
        if (display::SetWindowDisplayAffinity(window, display::WDA_EXCLUDEFROMCAPTURE)) windows_.push_back(window);
    }
}

OwnWindowsLeftOut::~OwnWindowsLeftOut() {
    for (const display::HWND window : windows_) display::SetWindowDisplayAffinity(window, display::WDA_NONE);
}

}  // namespace tarnvel
