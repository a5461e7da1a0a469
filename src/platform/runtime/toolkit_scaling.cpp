#include "runtime/detail/toolkit_scaling.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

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

ToolkitScaling::ToolkitScaling() {
    for (const char* name : {kHighDpiScaling, kScaleFactor, kScreenScaleFactors, kFontDpi}) {
        saved_.emplace_back(name, Variable(name));
    }
    double factor = 1.0;
    if (const auto text = Variable(kScaleFactor)) {
        if (const auto asked = ParseScaleFactor(*text)) {
            factor *= *asked;
            unsetenv(kScaleFactor);
        }
    }
    if (const auto text = Variable(kScreenScaleFactors)) {
        // Different factors per screen stay the toolkit's; the conversion then carries its ratio.
        if (const auto asked = ParseCommonScreenFactor(*text)) {
            factor *= *asked;
            unsetenv(kScreenScaleFactors);
        }
    }
    setenv(kHighDpiScaling, "0", 1);
    if (factor != 1.0) {
        std::optional<double> base;
        if (const auto forced = Variable(kFontDpi)) base = PositiveNumber(*forced, 2400);
        if (!base) base = display::DesktopDotsPerInch();
        setenv(kFontDpi, std::to_string(ScaledDotsPerInch(*base, factor)).c_str(), 1);
    }
}

ToolkitScaling::~ToolkitScaling() { Restore(); }

void ToolkitScaling::Restore() {
    for (const auto& [name, value] : saved_) SetVariable(name.c_str(), value);
    saved_.clear();
}

DisplayScale ReadDisplayScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return DisplayScale();
    // Logical DPI times the ratio: the device pixels in an inch, whichever way the toolkit scales.
    const double ratio = screen->devicePixelRatio();
    return DisplayScale(screen->logicalDotsPerInchY() * ratio, ratio);
}

}  // namespace runtime::detail
