#pragma once
// The product's web address, a build-time setting: the About link opens it,
// the About panel and the watermark show it without its scheme.

#include <string>

namespace tarnvel {

std::string ProductWebAddress();                 // "https://www.tarnvel.example"
std::string ProductWebAddressWithoutScheme();    // "www.tarnvel.example"
std::string WithoutScheme(const std::string& address);

}  // namespace tarnvel
