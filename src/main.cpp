// Tarnvel: starts the main window and runs until the last form is closed.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "display/display.h"
#include "runtime/application.h"
#include "runtime/form.h"
#include "shell/form1.h"

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the toolkit would abort with a trace; say it plainly.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "tarnvel: no display found (DISPLAY is not set). Try: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    if (display::Backend() == nullptr) {
        std::fprintf(stderr, "tarnvel: %s\n", display::BackendError().c_str());
        return 1;
    }

    runtime::Application application(argc, argv);
    // The toolkit draws nothing on a palette display: its windows would stay empty.
    if (runtime::Application::ScreenBitsPerPixel() < 15) {
        std::fprintf(stderr, "tarnvel: Tarnvel needs a display of at least 15 bits per pixel\n");
        return 1;
    }
    auto form1 = std::make_unique<tarnvel::Form1>();
    form1->OnUnloaded = [&form1] { runtime::DisposeLater(form1); };
    form1->Load();
    form1->Show();
    return application.Run();
}
