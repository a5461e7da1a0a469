#pragma once
// Decimal numbers as text, the same in every locale. The toolkit sets the C
// library's locale from the environment when it starts, and from then on
// printf("%f") and strtod follow the user's decimal separator (a comma in
// German): what goes to a file or comes from the wire must not.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// A point and exactly `decimals` digits after it: 595.000000 for 595 with 6.
inline std::string FixedDecimal(double value, int decimals) {
    // A finite double has at most 309 digits before the point.
    std::string text(static_cast<size_t>(320 + (decimals > 0 ? decimals : 0)), '\0');
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    text.resize(static_cast<size_t>(end - text.data()));
    return text;
}

// The whole text as a number with a point before its fraction (an optional
// sign, digits, an optional exponent); nothing for anything else, and for a
// number out of a double's range.
inline std::optional<double> ParseDecimal(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // strtod took a leading plus; from_chars does not.
    if (last - first > 1 && first[0] == '+' && first[1] != '-') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

}  // namespace platform
