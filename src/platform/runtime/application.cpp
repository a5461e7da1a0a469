#include "runtime/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "display/display.h"
#include "ole/picture.h"
#include "runtime/detail/form_impl.h"
#include "runtime/detail/display_request_records.h"
#include "runtime/detail/frame_extents_watch.h"
#include "runtime/detail/shared_icon_style.h"
#include "runtime/detail/toolkit_scaling.h"
#include "runtime/detail/windowless_start.h"
#include "runtime/display_scale.h"
#include "x11/client_area.h"
#include "x11/descriptor_watch.h"

namespace runtime {

namespace {

bool running = false;
Application* current = nullptr;

// On a Wayland desktop our windows live on XWayland, beside the display
// layer's own connection, whatever platform the toolkit would pick.
int& OnXWaylandWhenWayland(int& argc) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    return argc;
}

// The display layer's own connections are heard in the toolkit's loop. The
// notifier belongs to the application, which takes it along if it goes first.
struct DescriptorNotifier {
    QPointer<QSocketNotifier> notifier;
    ~DescriptorNotifier() { delete notifier.data(); }
};

std::shared_ptr<void> WatchWithTheLoop(int descriptor, std::function<void()> ready) {
    auto watch = std::make_shared<DescriptorNotifier>();
    watch->notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(watch->notifier, &QSocketNotifier::activated, watch->notifier,
                     [ready = std::move(ready)] { ready(); });
    return watch;
}

int& PreparedFor(Application::Windows windows, int& argc) {
    if (windows == Application::Windows::NeverShown) detail::StartWithoutSessionServices();
    return OnXWaylandWhenWayland(argc);
}

}  // namespace

struct Application::State {
    State(int& argc, char** argv, Windows windows) : application(PreparedFor(windows, argc), argv) {}
    detail::ToolkitScaling scaling;  // before the toolkit starts: it reads it then
    QApplication application;
};

Application::Application(int& argc, char** argv, Windows windows)
    : state_(std::make_unique<State>(argc, argv, windows)) {
    current = this;
    // The program decides when it ends: when its last form is unloaded.
    QApplication::setQuitOnLastWindowClosed(false);
    detail::ShareStandardIcons();
    // The toolkit caches what it draws of a button or a header under a name
    // made of that widget's palette, and keeps the name after the drawing
    // has left the cache (clear() keeps the names too). Every coloured form
    // brings new palettes, so the names piled up without end. With no room
    // nothing is kept; redrawing our few buttons costs next to nothing.
    QPixmapCache::setCacheLimit(0);
    state_->scaling.Restore();
    SetDisplayScale(detail::ReadDisplayScale());
    // Pictures measure their pixels at the display's DPI (printing at their own size follows it).
    ole::SetScreenDpi(CurrentDisplayScale().DotsPerInch(), CurrentDisplayScale().DotsPerInch());
    // Our windows finish painting before the display layer reads the screen;
    // the user's input waits for the loop.
    display::SetPaintPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // The command that asked for the screen shows the message; this line is
    // for whoever started us from a terminal or a script.
    display::SetScreenRefusedTeller(
        [](const std::string& line) { std::fprintf(stderr, "tarnvel: %s\n", line.c_str()); });
    // A form's client area lies below its menu bar, inside the same native window.
    x11::SetClientAreaLookup(detail::ClientAreaInsideWindow);
    x11::SetDescriptorWatcher(WatchWithTheLoop);
    // The frame's size comes after the first Resize: Resize runs again when it does.
    detail::StartFrameExtentsWatch();
    // Xlib's records of the toolkit's requests would otherwise grow all session.
    detail::StartRetiringDisplayRequests();
}

Application::~Application() {
    // Forms disposed on the last turn of the loop go now, while the toolkit is still here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    display::SetPaintPump(nullptr);
    display::SetScreenRefusedTeller(nullptr);
    x11::SetClientAreaLookup(nullptr);
    x11::SetDescriptorWatcher(nullptr);
    detail::StopFrameExtentsWatch();
    detail::StopRetiringDisplayRequests();
    current = nullptr;
}

Application* Application::Current() { return current; }

int Application::Run() {
    if (detail::LoadedFormList().empty()) return 0;
    running = true;
    const int code = QApplication::exec();
    running = false;
    return code;
}

void Application::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool Application::IsRunning() { return running; }

int Application::ScreenBitsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

}  // namespace runtime
