#include "runtime/windowless_application.h"

#include <QGuiApplication>

#include "display/display.h"
#include "ole/picture.h"
#include "runtime/detail/toolkit_scaling.h"
#include "runtime/display_scale.h"

namespace runtime {

namespace {

// The toolkit's platform that draws in memory only. Named on its command
// line, which outranks QT_QPA_PLATFORM: no display connection, no window.
char programName[] = "tarnvel";
char platformOption[] = "-platform";
char inMemoryPlatform[] = "offscreen";

}  // namespace

struct WindowlessApplication::State {
    int argc = 3;
    char* argv[4] = {programName, platformOption, inMemoryPlatform, nullptr};
    QGuiApplication application{argc, argv};
};

WindowlessApplication::WindowlessApplication() {
    SetDisplayScale(detail::DisplayScaleWithoutToolkit(display::DesktopDotsPerInch()));
    ole::SetScreenDpi(CurrentDisplayScale().DotsPerInch(), CurrentDisplayScale().DotsPerInch());
    state_ = std::make_unique<State>();
}

WindowlessApplication::~WindowlessApplication() = default;

}  // namespace runtime
