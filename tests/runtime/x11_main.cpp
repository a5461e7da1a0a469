// main() of the runtime's real-display tests: a private Xvfb, openbox on it,
// the toolkit on the xcb platform, then the tests.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/application.h"
#include "support/wait_for.h"
#include "support/window_manager_ready.h"
#include "x11_session.h"
#include "x_server.h"

namespace runtimex11 {

namespace {
// Empty until main has started the server; Xdotool and Display depend on it.
std::string display;
}

const std::string& Display() { return display; }

bool Xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // An exit status of 0 counts as success.
    return x11test::RunProgram(command, display) == 0;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return testsupport::WaitFor(
        [&] {
            // Events are handled before the condition is tested, for at most 20 ms a round, so the
            // condition sees their effects. A condition that returns false turns the wait into a
            // pause during which the forms stay alive.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        },
        timeoutMs, 5);
}

}  // namespace runtimex11

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The flag is known only after InitGoogleTest has read the arguments.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display
    for (const char* program : {"Xvfb", "openbox", "xdotool"}) {
        if (x11test::FindProgram(program).empty()) {
            std::fprintf(stderr, "%s is not installed (run scripts/setup)\n", program);
            return 1;
        }
    }
    x11test::XvfbServer server("1024x768x24");
    if (!server.Running()) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.Failure().c_str());
        return 1;
    }
    runtimex11::display = server.Name();
    // The toolkit reads its display and platform when the application object is made, so these are
    // set before it.
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("TARNVEL_DISPLAY", "x11", 1);
    // Declared after the server and therefore destroyed before it.
    x11test::RunningProgram windowManager(testsupport::OpenboxCommand(), server.Name());
    std::string failure;
    if (!windowManager.Started() || !testsupport::WaitUntilWindowsAreManaged(server.Name(), 15000, failure)) {
        std::fprintf(stderr, "openbox did not take over %s: %s\n", server.Name().c_str(), failure.c_str());
        return 1;
    }
    int result = 0;
    {
        // The inner scope ends the application while the window manager and the server are still
        // there.
        runtime::Application application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
