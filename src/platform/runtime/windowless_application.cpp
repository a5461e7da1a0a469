#include "runtime/windowless_application.h"

#include <QGuiApplication>

#include "display/display.h"
#include "ole/picture.h"
#include "runtime/detail/toolkit_scaling.h"
#include "runtime/detail/windowless_start.h"
#include "runtime/display_scale.h"

namespace runtime {

namespace {

// The toolkit's platform that draws in memory only, and its own theme, both
// named on its command line, which outranks QT_QPA_PLATFORM and
// QT_QPA_PLATFORMTHEME: no display connection and no window of the toolkit's,
// nor of a desktop theme's (GTK's opens the display itself).
char programName[] = "tarnvel";
char platformOption[] = "-platform";
char themeOption[] = "-platformtheme";
char inMemory[] = "offscreen";

}  // namespace

struct WindowlessApplication::State {
    int argc = 5;
    char* argv[6] = {programName, platformOption, inMemory, themeOption, inMemory, nullptr};
    QGuiApplication application{argc, argv};
};

WindowlessApplication::WindowlessApplication() {
    SetDisplayScale(detail::DisplayScaleWithoutToolkit(display::DesktopDotsPerInch()));
    ole::SetScreenDpi(CurrentDisplayScale().DotsPerInch(), CurrentDisplayScale().DotsPerInch());
    detail::StartWithoutSessionServices();
    state_ = std::make_unique<State>();
}

WindowlessApplication::~WindowlessApplication() = default;

}  // namespace runtime
