/*
 * Fetches the resource text from the root window and scans it line by line for the DPI setting. An
 * unusable connection, a missing property or one not in 8-bit units gives 0, the same answer as
 * text without a valid setting.
 */
#include "x11/desktop_resources.h"

#include <cmath>
#include <sstream>

#include "numbers/decimal_text.h"

namespace x11 {

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

double DotsPerInchFromResources(const std::string& resources) {
    std::istringstream lines(resources);
    std::string line;
    double found = 0;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string value = Trimmed(line.substr(colon + 1));
        // With a point in any locale, as xrdb writes it; the last setting wins,
        // as in the resource database; nonsense is no setting.
        const std::optional<double> dpi = platform::ParseDecimal(value);
        // A value out of range leaves the earlier one standing: 96 followed by 5000 gives 96.
        if (dpi && std::isfinite(*dpi) && *dpi >= 24 && *dpi <= 2400) found = *dpi;
    }
    return found;
}

double ResourceDotsPerInch(const Connection& connection) {
    if (!connection.Usable()) return 0;
    // The length limit counts 32-bit units, so up to 4 MiB of text is read.
    auto reply = TakeReply(connection.get(), xcb_get_property_reply,
                           xcb_get_property(connection.get(), 0, connection.Root(), XCB_ATOM_RESOURCE_MANAGER,
                                            XCB_ATOM_STRING, 0, 1 << 20));
    if (!reply || reply->format != 8) return 0;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // The property's bytes carry no terminating null, so the length must be passed along.
    return DotsPerInchFromResources(std::string(text, xcb_get_property_value_length(reply.get())));
}

}  // namespace x11
