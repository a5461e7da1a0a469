/*
 * Runs the registered benchmarks on a test desktop of the given size, setting the environment
 * before the application is created.
 */
#include "test_desktop_main.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "display/test_desktop.h"
#include "runtime/application.h"

namespace tarnvel::bench {

int RunOnTestDesktop(int argc, char** argv, int desktopWidth, int desktopHeight) {
    // The 0 keeps a platform already set in the environment; the 1 below replaces any earlier
    // value.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TARNVEL_DISPLAY", "test", 1);
    benchmark::Initialize(&argc, argv);
    runtime::Application application(argc, argv);
    display::InstallTestDesktop(desktopWidth, desktopHeight);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tarnvel::bench
