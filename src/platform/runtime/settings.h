#pragma once
// Settings kept between runs in the user's config folder
// ($XDG_CONFIG_HOME/<app>/<app>.conf, ~/.config when it is not set), by
// application, section and key.
//
// Without a home folder nothing is kept and nothing is written anywhere. A
// file larger than a settings file is, or one that cannot be read, is left
// alone for the run: not read, not written over, and said so on standard
// error. A setting that cannot be written is no error to the caller; the run
// says so once on standard error, however often it tries.

#include <string>

namespace runtime {

// The kept value, or defaultValue when there is none.
std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue = {});
// Keeps the value where it can.
void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& setting);

// Looks for the file again at the next call, in the environment as it is
// then, and may say again why settings are not kept (tests).
void ForgetSettingsFiles();

}  // namespace runtime
