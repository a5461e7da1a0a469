#include "view/border_toggle.h"

namespace tarnvel {

void ToggleBorder(ImageView& view, runtime::MenuItem& mnuBorder) {
    if (mnuBorder.Checked()) {
        mnuBorder.SetChecked(false);
        view.pic1.SetBorderStyle(0);
    } else {
        mnuBorder.SetChecked(true);
        view.pic1.SetBorderStyle(1);
    }
}

}  // namespace tarnvel
