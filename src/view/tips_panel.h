#pragma once
// The tips panel on the toolbar strip: the frame frmTips and its label lblTips.

#include <string>

#include "runtime/frame.h"
#include "runtime/label.h"

namespace tarnvel {

struct TipsPanel {
    runtime::Frame& frmTips;
    runtime::Label& lblTips;

    void Show(const std::string& text) {
        lblTips.SetCaption(text);
        frmTips.SetVisible(true);
    }
    void Hide() { frmTips.SetVisible(false); }
};

}  // namespace tarnvel
