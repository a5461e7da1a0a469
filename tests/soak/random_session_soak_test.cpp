// Thousands of random commands on the main window in the sanitizer build:
// once on the real display (Xvfb with a window manager: xcb, MIT-SHM, the
// Shape exclusion, real dialogs) with the test printer, whose queue is now and
// then set to refuse jobs; once on the test desktop with no print system at
// all. No crash, no sanitizer report (the sanitizers end the run on the
// first), every failure ends in its message and loses nothing, every file
// written decodes with outside decoders to the pixels the view showed, every
// printed page is one PDF page, and after a warm-up the live heap, the gdi
// objects and the pictures stay flat.
//
// TARNVEL_SOAK_HEAP_PROFILE=1 prints the live heap by place at every
// checkpoint (run with ASAN_OPTIONS=fast_unwind_on_malloc=0 for whole stacks).
// TARNVEL_SOAK_SEED replays a run (the seed is printed); TARNVEL_SOAK_COMMANDS
// sets its length (in steps: most steps are one command). A finding names its
// step; replaying that many steps of the same seed reaches it again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "display/test_desktop.h"
#include "e2e/outside_programs.h"
#include "grabframe/grab_frame_host.h"
#include "live_memory.h"
#include "random_session.h"
#include "runtime/form.h"
#include "runtime/printer.h"
#include "shell/main_window.h"
#include "support/gui_test.h"
#include "support/wait_for.h"

namespace soaktest {
namespace {

namespace fs = std::filesystem;

// The lengths of a run unless TARNVEL_SOAK_COMMANDS says: together the
// length CI has always run, most of it where commands are quick.
constexpr int64_t kDisplayCommands = 1000;
constexpr int64_t kTestDesktopCommands = 5000;
// After the warm-up the heap may move by this much, whatever the length.
constexpr double kFlatHeapMiB = 1.0;

// A dark pattern (every channel below 0x80), so the light-grey stamp shows.
gdi::COLORREF PatternAt(int32_t x, int32_t y) {
    return gdi::RGB(static_cast<uint8_t>((x * 7 + y) & 0x7F), static_cast<uint8_t>((y * 5) & 0x7F),
                    static_cast<uint8_t>(((x / 32 + y / 32) * 13) & 0x7F));
}

int64_t EnvironmentNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

std::set<fs::path> PdfsIn(const fs::path& folder) {
    std::set<fs::path> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".pdf") names.insert(entry.path());
    return names;
}

double MiB(double bytes) { return bytes / (1 << 20); }

class RandomSessionSoak : public ::testing::Test {
protected:
    void SetUp() override {
        if (display::TestDesktop* desktop = display::CurrentTestDesktop()) {
            for (int32_t y = 0; y < desktop->Height(); ++y)
                for (int32_t x = 0; x < desktop->Width(); ++x) desktop->Paint(x, y, PatternAt(x, y));
        }
        scratch = fs::temp_directory_path() / ("tarnvel-soak-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }

    void TearDown() override {
        session.reset();
        if (form) form->Unload();
        testsupport::ProcessEvents();
        form.reset();
        host.reset();
        testsupport::ProcessEvents();
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(scratch, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(scratch, ignored);
    }

    // The main window as the program makes it; the grab frame's host beside
    // it when the window does not keep one of its own.
    void StartMainWindow() {
        form = std::make_unique<tarnvel::MainWindow>();
        form->Load();
        form->Show();
        // as large as the screen, so that a grab's edges come within reach more often
        form->Move(0, 0, 15360, 11520);
        testsupport::ProcessEvents();
        testsupport::ChooseMenu(form->selectAreaItem);
        bool frameShown = false;
        for (runtime::Form* loaded : runtime::LoadedForms()) frameShown |= loaded != form.get();
        if (!frameShown) {
            host = std::make_unique<tarnvel::GrabFrameHost>(
                tarnvel::GrabFrameTarget{*form, form->View(), form->GrabFrameOpen, {}});
            form->SetGrabFrameHook({[this] { host->ShowGrabFrame(); }, [this] { host->UnloadGrabFrame(); }});
        }
    }

    // A known state to compare readings in: a whole-screen grab in the three
    // boxes, the view cleared, the frame closed.
    LiveReading Settle() {
        session->CloseGrabFrame();
        session->WholeScreenGrab();
        session->Clear();
        for (int round = 0; round < 5; ++round) testsupport::ProcessEvents();
        return ReadLive(session->CommandNumber());
    }

    // Every page printed since the last look: one PDF of one page each, read
    // by poppler, then removed. Waits for the print system to write them.
    void CheckPrintedPages(const fs::path& pdfFolder) {
        const int64_t expected = session->Counts().prints - pagesSeen;
        std::set<fs::path> fresh;
        // A quarter of a second between looks: the folder is read whole each time.
        testsupport::WaitFor([&] {
            fresh.clear();
            for (const fs::path& pdf : PdfsIn(pdfFolder))
                if (!pdfsBefore.count(pdf)) fresh.insert(pdf);
            return static_cast<int64_t>(fresh.size()) >= expected;
        }, 60000, 250);
        // one PDF for each print the queue took; an empty view and a refused job print none
        EXPECT_EQ(static_cast<int64_t>(fresh.size()), expected)
            << "PDFs for the prints up to command " << session->CommandNumber();
        for (const fs::path& pdf : fresh) {
            const e2etest::ProgramResult info = e2etest::RunProgram({"pdfinfo", pdf.string()});
            EXPECT_EQ(info.status, 0) << pdf;
            const size_t at = info.output.find("Pages:");
            EXPECT_TRUE(at != std::string::npos && std::atoi(info.output.c_str() + at + 6) == 1) << pdf << ": one page";
            EXPECT_EQ(e2etest::RunProgram({"pdfimages", "-list", pdf.string()}).status, 0) << pdf;
            std::error_code kept;
            if (!fs::remove(pdf, kept)) pdfsBefore.insert(pdf);  // not ours to remove: left, and not counted again
        }
        pagesSeen += static_cast<int64_t>(fresh.size());
    }

    void RunSession(SessionPlace place, int64_t defaultCommands) {
        const uint32_t seed = static_cast<uint32_t>(
            EnvironmentNumber("TARNVEL_SOAK_SEED", std::chrono::system_clock::now().time_since_epoch().count()));
        const int64_t commands = EnvironmentNumber("TARNVEL_SOAK_COMMANDS", defaultCommands);
        // the heap is read after the warm-up and then at every checkpoint
        const int64_t warmUp = std::clamp<int64_t>(commands / 6, 1, 10000);
        const int64_t every = std::max<int64_t>(1000, commands / 10);
        const std::string replay = "TARNVEL_SOAK_SEED=" + std::to_string(seed);
        std::printf("soak: seed %u (%s replays it), %lld commands, on %s, %s\n", seed, replay.c_str(),
                    static_cast<long long>(commands), display::CurrentTestDesktop() ? "the test desktop" : "the display",
                    place.printerExpected ? "test printer up" : "no printer");
        std::fflush(stdout);
        RecordProperty("seed", std::to_string(seed));

        const char* pdfFolder = std::getenv("TARNVEL_TEST_PDF_DIR");
        if (pdfFolder) pdfsBefore = PdfsIn(pdfFolder);

        StartMainWindow();
        session = std::make_unique<RandomSession>(*form, seed, scratch, place);
        if (place.printerExpected && std::getenv("TARNVEL_SOAK_PRIVATE_MOUNTS") && !session->FileSystemsMounted())
            ADD_FAILURE() << "the test run offered private mounts, and the small file systems could not be mounted";
        // Every path once, so the toolkit's caches (fonts, the file dialog,
        // the print system) and the scratch that grows to the largest view
        // are filled before the counts are taken; the picture cache, which
        // fills only slowly, is filled up to its limit.
        session->WholeScreenGrab();
        session->ZoomToTheLimitAndTurn();
        session->WholeScreenGrab();
        session->SaveGood();
        session->Print();
        const LiveReading atStart = Settle();
        LiveReading afterWarmUp = atStart;
        LiveReading highest = atStart;
        std::vector<LiveReading> readings;

        const auto started = std::chrono::steady_clock::now();
        for (int64_t step = 1; step <= commands; ++step) {
            SetLastWords("soak: stopped in step " + std::to_string(step) + ", after command " +
                         std::to_string(session->CommandNumber()) + " (" + session->CommandKind() +
                         "): replay with " + replay + " TARNVEL_SOAK_COMMANDS=" + std::to_string(step) + "\n");
            session->Step();
            if (::testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "stopped in step " << step << " (command " << session->CommandNumber() << ", "
                              << session->CommandKind() << "): replay with " << replay
                              << " TARNVEL_SOAK_COMMANDS=" << step;
                for (const std::string& problem : session->Problems()) ADD_FAILURE() << problem;
                return;
            }
            if (step != warmUp && step != commands && (step < warmUp || (step - warmUp) % every != 0)) continue;

            const LiveReading now = Settle();
            readings.push_back(now);
            if (std::getenv("TARNVEL_SOAK_HEAP_PROFILE")) {
                std::fprintf(stderr, "soak: live heap by place at command %lld\n", static_cast<long long>(now.command));
                PrintHeapByPlace(true);
            }
            EXPECT_EQ(now.gdiObjects, atStart.gdiObjects) << "gdi objects at command " << now.command;
            EXPECT_EQ(now.pictures, atStart.pictures) << "pictures at command " << now.command;
            if (step == warmUp) afterWarmUp = highest = now;
            if (now.heapBytes > highest.heapBytes) highest = now;
            if (pdfFolder && place.printerExpected) CheckPrintedPages(pdfFolder);
            session->CheckGuardedFiles();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        const double growth = MiB(static_cast<double>(highest.heapBytes) - static_cast<double>(afterWarmUp.heapBytes));
        std::ostringstream series;
        for (const LiveReading& reading : readings)
            series << " " << reading.command << ": " << MiB(static_cast<double>(reading.heapBytes)) << " MiB,";
        EXPECT_LE(growth, kFlatHeapMiB) << "the heap grew by " << growth << " MiB from command "
                                        << afterWarmUp.command << " to command " << highest.command
                                        << " (live heap at each checkpoint:" << series.str() << ")";
        if (growth > kFlatHeapMiB) PrintHeapByPlace();

        for (const std::string& problem : session->Problems()) ADD_FAILURE() << problem;
        if (!session->Problems().empty() || ::testing::Test::HasFailure())
            std::printf("soak: replay with %s TARNVEL_SOAK_COMMANDS=<the step named>\n", replay.c_str());

        const SessionCounts& counts = session->Counts();
        std::ostringstream kinds;
        for (const auto& [kind, count] : counts.byKind) {
            const auto time = counts.secondsByKind.find(kind);
            kinds << " " << kind << " " << count << " ("
                  << (time == counts.secondsByKind.end() ? 0.0 : time->second) << " s),";
        }
        std::printf("soak:%s\n", kinds.str().c_str());
        std::printf(
            "soak summary: seed %u, %lld commands in %.0f s, %lld files written and decoded, %lld failed saves, "
            "%lld prints (%lld pages checked, %lld refused, %lld \"Failed print\"), %lld zooms refused at the size "
            "limit, %lld at one pixel; heap %.1f MiB after %lld commands, at most %+.2f MiB after that; "
            "%d gdi objects, %d pictures throughout (live heap at each checkpoint:%s)\n",
            seed, static_cast<long long>(counts.commands), seconds, static_cast<long long>(counts.filesChecked),
            static_cast<long long>(counts.failedSaves), static_cast<long long>(counts.prints),
            static_cast<long long>(pagesSeen), static_cast<long long>(counts.refusedPrints),
            static_cast<long long>(counts.failedPrints), static_cast<long long>(counts.tooLarge),
            static_cast<long long>(counts.onePixel), MiB(static_cast<double>(afterWarmUp.heapBytes)),
            static_cast<long long>(afterWarmUp.command), growth, atStart.gdiObjects, atStart.pictures,
            series.str().c_str());
        SetLastWords("");
    }

    fs::path scratch;
    std::unique_ptr<tarnvel::GrabFrameHost> host;
    std::unique_ptr<tarnvel::MainWindow> form;
    std::unique_ptr<RandomSession> session;
    std::set<fs::path> pdfsBefore;
    int64_t pagesSeen = 0;
};

TEST_F(RandomSessionSoak, OnTheDisplayWithTheTestPrinter) {
    if (display::CurrentTestDesktop()) GTEST_SKIP() << "runs on the real display (TARNVEL_DISPLAY=x11)";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: scripts/test starts Xvfb and openbox";
    const char* queue = std::getenv("TARNVEL_TEST_PRINTER");
    if (!std::getenv("CUPS_SERVER") || !std::getenv("TARNVEL_TEST_PDF_DIR") || !queue)
        GTEST_SKIP() << "no test printer (CUPS_SERVER, TARNVEL_TEST_PRINTER, TARNVEL_TEST_PDF_DIR): scripts/test "
                        "starts one";
    RunSession(SessionPlace{true, std::string(queue)}, kDisplayCommands);
}

TEST_F(RandomSessionSoak, OnTheTestDesktopWithoutAPrinter) {
    if (!display::CurrentTestDesktop()) GTEST_SKIP() << "runs on the test desktop (TARNVEL_DISPLAY=test)";
    // a print system where no server listens, set before this process first asks for a printer
    const std::string nowhere = (fs::temp_directory_path() / "tarnvel-no-cups-server" / "cups.sock").string();
    setenv("CUPS_SERVER", nowhere.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    runtime::ResetPrinter();
    RunSession(SessionPlace{false, std::nullopt}, kTestDesktopCommands);
}

}  // namespace
}  // namespace soaktest
