#pragma once
// How the toolkit is told to scale the interface. Runtime-internal.
//
// The interface follows the display's DPI through font and layout sizes, with
// one toolkit pixel a device pixel: every widget lands on whole device pixels
// at any scale (no seams at 150 %), picture boxes show one image pixel per
// device pixel, and the twips the program reads agree with the pixels the
// display layer copies. A scale the user asked of the toolkit itself
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) becomes part of that DPI.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display_scale.h"

namespace runtime::detail {

// Made before the toolkit's application object: sets what the toolkit reads
// at its start. Restore (or the end) gives the user's environment back, so
// that the programs we start see it unchanged.
class ToolkitScaling {
public:
    ToolkitScaling();
    ~ToolkitScaling();
    ToolkitScaling(const ToolkitScaling&) = delete;
    ToolkitScaling& operator=(const ToolkitScaling&) = delete;

    void Restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The display's scale as the started toolkit reports it.
DisplayScale ReadDisplayScale();

// The same scale found without starting the toolkit on the display (a run
// that shows no window): the DPI forced with QT_FONT_DPI, else the desktop's
// (desktopDotsPerInch, 0 for none: 96), times the scale asked of the toolkit.
DisplayScale DisplayScaleWithoutToolkit(double desktopDotsPerInch);

// A scale factor as QT_SCALE_FACTOR gives it: a positive number.
std::optional<double> ParseScaleFactor(const std::string& text);
// The factor of QT_SCREEN_SCALE_FACTORS ("2", "1.5;1.5", "DP-1=2;HDMI-1=2")
// when every screen has the same one; X11 has one DPI for the whole desktop.
std::optional<double> ParseCommonScreenFactor(const std::string& text);
// The DPI the interface is drawn at: the desktop's (or the one forced with
// QT_FONT_DPI), times the factor, to a whole number.
int ScaledDotsPerInch(double baseDotsPerInch, double factor);

}  // namespace runtime::detail
