#pragma once
// The tips panel on the toolbar strip: a frame and the label of its text.

#include <string>

#include "runtime/frame.h"
#include "runtime/label.h"

namespace tarnvel {

struct TipsPanel {
    runtime::Frame& frame;
    runtime::Label& label;

    void Show(const std::string& text) {
        label.SetCaption(text);
        frame.SetVisible(true);
    }
    void Hide() { frame.SetVisible(false); }
};

}  // namespace tarnvel
