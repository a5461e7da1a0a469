/*
 * Gives the web address compiled in as TARNVEL_WEB_ADDRESS, whole or without its scheme.
 */
#include "capture/product_address.h"

namespace tarnvel {

std::string ProductWebAddress() { return TARNVEL_WEB_ADDRESS; }

std::string ProductWebAddressWithoutScheme() { return WithoutScheme(ProductWebAddress()); }

std::string WithoutScheme(const std::string& address) {
    const auto separator = address.find("://");
    // An address without the separator comes back unchanged.
    return separator == std::string::npos ? address : address.substr(separator + 3);
}

}  // namespace tarnvel
