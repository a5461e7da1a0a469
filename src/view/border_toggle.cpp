/*
 * Flips the menu item's check mark and the view's border together, taking the check mark as the
 * current state.
 */
#include "view/border_toggle.h"

namespace tarnvel {

void ToggleBorder(ImageView& view, runtime::MenuItem& showBorderItem) {
    if (showBorderItem.Checked()) {
        showBorderItem.SetChecked(false);
        view.pictureView.SetBorderStyle(0);
    } else {
        showBorderItem.SetChecked(true);
        view.pictureView.SetBorderStyle(1);
    }
}

}  // namespace tarnvel
