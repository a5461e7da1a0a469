#include "runtime/detail/toolkit_scaling.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "display/display.h"
#include "numbers/decimal_text.h"

namespace runtime::detail {

namespace {

constexpr const char* kHighDpiScaling = "QT_ENABLE_HIGHDPI_SCALING";
constexpr const char* kScaleFactor = "QT_SCALE_FACTOR";
constexpr const char* kScreenScaleFactors = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* kFontDpi = "QT_FONT_DPI";

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// A positive number up to largest, the whole text, with a point in any
// locale as the toolkit reads it; none for anything else.
std::optional<double> PositiveNumber(const std::string& text, double largest) {
    const std::optional<double> number = platform::ParseDecimal(text);
    if (!number || !std::isfinite(*number) || *number <= 0 || *number > largest) return std::nullopt;
    return number;
}

}  // namespace

std::optional<double> ParseScaleFactor(const std::string& text) { return PositiveNumber(text, 16); }

std::optional<double> ParseCommonScreenFactor(const std::string& text) {
    std::istringstream entries(text);
    std::string entry;
    std::optional<double> common;
    while (std::getline(entries, entry, ';')) {
        if (entry.empty()) continue;
        const auto equals = entry.find('=');
        const std::optional<double> factor =
            ParseScaleFactor(equals == std::string::npos ? entry : entry.substr(equals + 1));
        if (!factor || (common && *common != *factor)) return std::nullopt;
        common = factor;
    }
    return common;
}

int ScaledDotsPerInch(double baseDotsPerInch, double factor) {
    const double base = std::isfinite(baseDotsPerInch) && baseDotsPerInch > 0 ? baseDotsPerInch : 96.0;
    return std::max(1, static_cast<int>(std::lround(base * factor)));
}

namespace {

// The scale asked of the toolkit itself, as one factor; with taken, each
// variable that gave part of it (the interface takes it through the DPI).
double AskedScaleFactor(std::vector<const char*>* taken = nullptr) {
    double factor = 1.0;
    if (const auto text = Variable(kScaleFactor)) {
        if (const auto asked = ParseScaleFactor(*text)) {
            factor *= *asked;
            if (taken) taken->push_back(kScaleFactor);
        }
    }
    if (const auto text = Variable(kScreenScaleFactors)) {
        // Different factors per screen stay the toolkit's; the conversion then carries its ratio.
        if (const auto asked = ParseCommonScreenFactor(*text)) {
            factor *= *asked;
            if (taken) taken->push_back(kScreenScaleFactors);
        }
    }
    return factor;
}

std::optional<double> ForcedDotsPerInch() {
    const auto forced = Variable(kFontDpi);
    return forced ? PositiveNumber(*forced, 2400) : std::nullopt;
}

}  // namespace

ToolkitScaling::ToolkitScaling() {
    for (const char* name : {kHighDpiScaling, kScaleFactor, kScreenScaleFactors, kFontDpi}) {
        saved_.emplace_back(name, Variable(name));
    }
    std::vector<const char*> taken;
    const double factor = AskedScaleFactor(&taken);
    for (const char* name : taken) unsetenv(name);
    setenv(kHighDpiScaling, "0", 1);
    if (factor != 1.0) {
        const std::optional<double> forced = ForcedDotsPerInch();
        const double base = forced ? *forced : display::DesktopDotsPerInch();
        setenv(kFontDpi, std::to_string(ScaledDotsPerInch(base, factor)).c_str(), 1);
    }
}

ToolkitScaling::~ToolkitScaling() { Restore(); }

void ToolkitScaling::Restore() {
    for (const auto& [name, value] : saved_) SetVariable(name.c_str(), value);
    saved_.clear();
}

DisplayScale DisplayScaleWithoutToolkit(double desktopDotsPerInch) {
    const double factor = AskedScaleFactor();
    const double base = ForcedDotsPerInch().value_or(desktopDotsPerInch);
    if (factor != 1.0) return DisplayScale(ScaledDotsPerInch(base, factor), 1);
    return DisplayScale(base, 1);  // no DPI anywhere: DisplayScale's 96
}

DisplayScale ReadDisplayScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return DisplayScale();
    // Logical DPI times the ratio: the device pixels in an inch, whichever way the toolkit scales.
    const double ratio = screen->devicePixelRatio();
    return DisplayScale(screen->logicalDotsPerInchY() * ratio, ratio);
}

}  // namespace runtime::detail
