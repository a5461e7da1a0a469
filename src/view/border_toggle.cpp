#include "view/border_toggle.h"

namespace tarnvel {

void ToggleBorder(ImageView& view, runtime::MenuItem& showBorderItem) {
    if (showBorderItem.Checked()) {
        showBorderItem.SetChecked(false);
        view.pic1.SetBorderStyle(0);
    } else {
        showBorderItem.SetChecked(true);
        view.pic1.SetBorderStyle(1);
    }
}

}  // namespace tarnvel
