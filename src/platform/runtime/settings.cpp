#include "runtime/settings.h"

#include <QSettings>

#include "runtime/detail/qt_support.h"

namespace runtime {
namespace {

// One file per application, in a folder of its lower-case name.
QSettings SettingsOf(const std::string& appName) {
    const QString name = detail::ToQString(appName).toLower();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}

QString KeyOf(const std::string& section, const std::string& key) {
    return detail::ToQString(section) + '/' + detail::ToQString(key);
}

}  // namespace

std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    const QSettings settings = SettingsOf(appName);
    const QVariant value = settings.value(KeyOf(section, key));
    if (!value.isValid()) return defaultValue;
    return detail::ToStdString(value.toString());
}

void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& setting) {
    QSettings settings = SettingsOf(appName);
    settings.setValue(KeyOf(section, key), detail::ToQString(setting));
    settings.sync();
}

}  // namespace runtime
