// Printing a screen-sized grab on the PDF test printer: "Print" and "Print
// (page size)" until the job is handed to the print system, beside `lp` of a
// PNG of the same pixels (process start included, as a user pays), in one
// run. Between jobs the queue is let drain, so that the printer's own work on
// one job never weighs on the next.
//
//   print_bench [--screen=3840x2160] [--jobs=10] [benchmark options]
// Needs CUPS_SERVER and TARNVEL_TEST_PRINTER (bench/run starts the test printer).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "frame_picture.h"
#include "offscreen_main.h"
#include "ole/picture.h"
#include "print/print_picture_at_origin.h"
#include "print/print_picture_to_fit_page.h"
#include "ratio_reporter.h"
#include "runtime/printer.h"
#include "screen_pixels.h"

extern char** environ;

namespace {

using tarnvel::bench::PictureOf;
using tarnvel::bench::RatioReporter;

struct Scene : tarnvel::bench::ScreenGrab {
    std::string png;
    std::string printer;
};
Scene* scene = nullptr;

// Runs a program to its end; its exit status (-1 when it could not run) and
// what it wrote on its standard output.
int Run(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        if (output) output->append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the print system has no job left to do (at most two minutes).
void LetTheQueueDrain() {
    for (int waited = 0; waited < 1200; ++waited) {
        std::string pending;
        if (Run({"lpstat", "-o"}, &pending) != 0 || pending.empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// One job per iteration; a job that throws ends the run with its message.
// The queue drains between jobs, outside the time.
template <typename Job>
void JobThenDrain(benchmark::State& state, Job job) {
    for (auto _ : state) {
        try {
            job();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        LetTheQueueDrain();
        state.ResumeTiming();
    }
}

void PrintAtOwnSize(benchmark::State& state) {
    JobThenDrain(state, [] { tarnvel::PrintPictureAtOrigin(runtime::Printer(), scene->picture); });
}

void PrintFittedToPage(benchmark::State& state) {
    JobThenDrain(state, [] {
        tarnvel::PrintPictureToFitPage(runtime::Printer(), scene->picture);
        runtime::Printer().EndDoc();
    });
}

// What every job pays before any pixel: finding the default printer and its page.
void OpenDefaultPrinter(benchmark::State& state) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(runtime::Printer().ScaleWidth());
            runtime::Printer().EndDoc();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

// The alternative as a user meets it: the grab saved as a PNG, then lp.
void SavePngThenLp(benchmark::State& state) {
    JobThenDrain(state, [] {
        if (!scene->image.save(QString::fromStdString(scene->png), "PNG") ||
            Run({"lp", "-d", scene->printer, "-t", "tarnvel-bench-lp", scene->png}) != 0)
            throw std::runtime_error("PNG or lp failed");
    });
}

void LpOfPng(benchmark::State& state) {
    JobThenDrain(state, [] {
        if (Run({"lp", "-d", scene->printer, "-t", "tarnvel-bench-lp", scene->png}) != 0)
            throw std::runtime_error("lp failed");
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Each job waits for the printer to finish the last one, so a fixed, small number of jobs.
    int iterations = 10;
    const tarnvel::bench::OffscreenMain start(
        argc, argv, [&iterations](const char* argument) { return std::sscanf(argument, "--jobs=%d", &iterations) == 1; });
    Scene state;
    scene = &state;
    state.size = start.Size();
    const char* printer = std::getenv("TARNVEL_TEST_PRINTER");
    if (!printer || !*printer || !std::getenv("CUPS_SERVER")) {
        std::fprintf(stderr, "print_bench prints on the test printer: set CUPS_SERVER and TARNVEL_TEST_PRINTER "
                             "(bench/run does)\n");
        return 1;
    }
    state.printer = printer;

    state.image = tarnvel::bench::DrawScreen(state.size.width, state.size.height);
    const QImage& image = state.image;
    state.picture = PictureOf(image);
    if (!state.picture) {
        std::fprintf(stderr, "no picture of %dx%d\n", state.size.width, state.size.height);
        return 1;
    }
    const char* base = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(base && *base ? base : "/tmp") / ("tarnvel-print-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    state.png = (folder / "grab.png").string();
    if (!image.save(QString::fromStdString(state.png), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", state.png.c_str());
        return 1;
    }

    const auto measure = [iterations](const char* name, void (*run)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    measure("Print_own_size", PrintAtOwnSize);
    measure("Print_page_size", PrintFittedToPage);
    measure("lp_PNG", LpOfPng);
    measure("save_PNG_then_lp", SavePngThenLp);
    measure("open_default_printer", OpenDefaultPrinter);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios at %dx%d, until the job is handed over (real time; target <= 1):\n", state.size.width,
                state.size.height);
    reporter.Ratio("Print / lp of a PNG", "Print_own_size", "lp_PNG");
    reporter.Ratio("Print (page size) / lp of a PNG", "Print_page_size", "lp_PNG");
    reporter.Ratio("Print / PNG saved, then lp", "Print_own_size", "save_PNG_then_lp");
    reporter.Ratio("Print (page size) / PNG saved, then lp", "Print_page_size", "save_PNG_then_lp");
    std::printf("  PNG of the grab: %.2f MB\n", std::filesystem::file_size(state.png) / 1e6);

    runtime::ResetPrinter();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
