#include "runtime/settings.h"

#include <QSettings>

#include <cstdio>
#include <map>

#include "runtime/detail/qt_support.h"
#include "runtime/detail/settings_file.h"

namespace runtime {
namespace {

// What the run knows of one application's settings file, found out once.
struct KeptSettings {
    std::string name;        // lower case: the folder, the file and the start of a message
    std::string path;        // empty: nothing is kept
    std::string whyNotKept;  // then why not
    bool leftAlone = false;  // a file that is not read, nor written over
    bool told = false;       // the user has heard why settings are not kept

    // One line on standard error, the first time only: a run that cannot
    // keep its settings says so once, not at every command.
    void Tell(const std::string& message) {
        if (told) return;
        told = true;
        std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
    }
};

std::map<std::string, KeptSettings>& Known() {
    static std::map<std::string, KeptSettings> known;
    return known;
}

KeptSettings& SettingsOf(const std::string& appName) {
    std::map<std::string, KeptSettings>& known = Known();
    const auto found = known.find(appName);
    if (found != known.end()) return found->second;
    KeptSettings& kept = known[appName];
    kept.name = detail::ToQString(appName).toLower().toStdString();
    const detail::SettingsLocation location = detail::LocateSettingsFile(kept.name);
    kept.path = location.path;
    kept.whyNotKept = location.noHome;
    if (!kept.path.empty()) {
        const std::string unread = detail::WhyNotRead(kept.path);
        if (!unread.empty()) {
            kept.leftAlone = true;
            kept.Tell("not using the settings file '" + kept.path + "' (nothing is kept this time): " + unread);
        }
    }
    return kept;
}

QString KeyOf(const std::string& section, const std::string& key) {
    return detail::ToQString(section) + '/' + detail::ToQString(key);
}

QSettings FileOf(const KeptSettings& kept) {
    return QSettings(detail::ToQString(kept.path), QSettings::IniFormat);
}

}  // namespace

std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    const KeptSettings& kept = SettingsOf(appName);
    if (kept.path.empty() || kept.leftAlone) return defaultValue;
    const QSettings settings = FileOf(kept);
    const QVariant value = settings.value(KeyOf(section, key));
    if (!value.isValid()) return defaultValue;
    return detail::ToStdString(value.toString());
}

void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& setting) {
    KeptSettings& kept = SettingsOf(appName);
    if (kept.leftAlone) return;
    if (kept.path.empty()) {
        kept.Tell("cannot keep the settings: " + kept.whyNotKept);
        return;
    }
    std::string cause = detail::MakeFolderOf(kept.path);
    if (cause.empty()) {
        QSettings settings = FileOf(kept);
        settings.setValue(KeyOf(section, key), detail::ToQString(setting));
        settings.sync();
        if (settings.status() != QSettings::NoError) cause = detail::WhyNotWritten(kept.path);
    }
    if (!cause.empty()) kept.Tell("cannot keep the settings in '" + kept.path + "': " + cause);
}

void ForgetSettingsFiles() { Known().clear(); }

}  // namespace runtime
