#include "runtime/detail/windowless_start.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "display/display.h"

namespace runtime::detail {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// A bus that is there to be reached: the address given, or the user's own
// bus in the runtime folder, where D-Bus looks before it would start one.
bool SessionBusAtHand() {
    if (IsSet("DBUS_SESSION_BUS_ADDRESS")) return true;
    if (!IsSet("XDG_RUNTIME_DIR")) return false;
    const std::string userBus = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    struct stat status {};
    return ::stat(userBus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void StartWithoutSessionServices() {
    // A menu bar that is never shown needs no global menu, so the probe for
    // one stays off the bus.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Whatever else asks finds no bus instead of starting one; the screen
    // read through the portal needs the bus, and D-Bus is left to find it.
    if (!SessionBusAtHand() && !display::ReadsScreenThroughPortal())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace runtime::detail
