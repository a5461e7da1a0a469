#pragma once
// Tarnvel's own shown windows left out of the screen reads made while this
// lives, by the same exclusion the grab frame gets; put back, unmoved, when
// it goes, on every way out.

#include <vector>

#include "display/display.h"

namespace tarnvel {

class OwnWindowsLeftOut {
public:
    // Nothing is left out when leaveOut is false.
    explicit OwnWindowsLeftOut(bool leaveOut);
    ~OwnWindowsLeftOut();
    OwnWindowsLeftOut(const OwnWindowsLeftOut&) = delete;
    OwnWindowsLeftOut& operator=(const OwnWindowsLeftOut&) = delete;

private:
    std::vector<display::HWND> windows_;
};

}  // namespace tarnvel
