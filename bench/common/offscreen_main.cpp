/*
 * Starts the offscreen toolkit and Google Benchmark, splitting the command line between the bench
 * program and the library, and shuts the library down at the end.
 */
#include "offscreen_main.h"

#include <benchmark/benchmark.h>

namespace tarnvel::bench {

OffscreenMain::OffscreenMain(int argc, char** argv, const std::function<bool(const char*)>& ownArgument)
    : argc_(argc) {
    // Qt reads the platform while the application is constructed, so it is set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QGuiApplication>(argc_, argv);
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && (ParseScreenArgument(argv[i], size_) || (ownArgument && ownArgument(argv[i])))) continue;
        rest_.push_back(argv[i]);
    }
    int count = static_cast<int>(rest_.size());
    benchmark::Initialize(&count, rest_.data());
}

OffscreenMain::~OffscreenMain() { benchmark::Shutdown(); }

}  // namespace tarnvel::bench
