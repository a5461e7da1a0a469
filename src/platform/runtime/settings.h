#pragma once
// Settings kept between runs in the user's config folder
// ($XDG_CONFIG_HOME/<app>/<app>.conf, ~/.config when it is not set), by
// application, section and key.

#include <string>

namespace runtime {

// The kept value, or defaultValue when there is none.
std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue = {});
// Keeps the value; a setting that cannot be written is not an error.
void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& setting);

}  // namespace runtime
