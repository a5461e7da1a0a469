// Several thousand random commands on the main window, on the test desktop,
// in the sanitizer build: no crash, no sanitizer report (the sanitizers end
// the run on the first), no gdi object or picture left over, heap back near
// where it started, every saved file readable by djpeg and ImageMagick with
// the pixels the view showed, and no earlier file touched by a failed save.
//
// TARNVEL_SOAK_SEED replays a run (the seed is printed); TARNVEL_SOAK_COMMANDS
// sets its length.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of live heap bytes (its runtime exports it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define TARNVEL_SOAK_SANITIZER_HEAP 1
#endif

#include "display/test_desktop.h"
#include "e2e/outside_programs.h"
#include "gdi/gdi.h"
#include "grabframe/grab_frame_host.h"
#include "ole/picture.h"
#include "random_session.h"
#include "runtime/printer.h"
#include "shell/form1.h"
#include "support/gui_test.h"

namespace soaktest {
namespace {

namespace fs = std::filesystem;

// A dark pattern (every channel below 0x80), so the light-grey stamp shows.
gdi::COLORREF PatternAt(int32_t x, int32_t y) {
    return gdi::RGB(static_cast<uint8_t>((x * 7 + y) & 0x7F), static_cast<uint8_t>((y * 5) & 0x7F),
                    static_cast<uint8_t>(((x / 32 + y / 32) * 13) & 0x7F));
}

// Live heap bytes (the sanitizer's own count, which leaves its quarantine out).
size_t HeapInUse() {
#ifdef TARNVEL_SOAK_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

int64_t EnvironmentNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

// An image file read by an outside decoder: its size and pixels.
std::optional<e2etest::Screenshot> Decode(const SavedFile& file, const fs::path& work) {
    const fs::path ppm = work / "decoded.ppm";
    fs::remove(ppm);
    const std::vector<std::string> command =
        file.jpeg ? std::vector<std::string>{"djpeg", "-pnm", "-outfile", ppm.string(), file.path.string()}
                  : std::vector<std::string>{"convert", file.path.string(), "-depth", "8", "ppm:" + ppm.string()};
    if (e2etest::RunProgram(command, 60000).status != 0) return std::nullopt;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    e2etest::Screenshot image;
    if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" || maximum != 255)
        return std::nullopt;
    in.get();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

int ChannelDifference(uint32_t bgr, uint32_t rgb) {
    const int red[2] = {static_cast<int>(bgr & 0xFF), static_cast<int>((rgb >> 16) & 0xFF)};
    const int green[2] = {static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF)};
    const int blue[2] = {static_cast<int>((bgr >> 16) & 0xFF), static_cast<int>(rgb & 0xFF)};
    return std::max({std::abs(red[0] - red[1]), std::abs(green[0] - green[1]), std::abs(blue[0] - blue[1])});
}

std::set<std::string> PdfsIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".pdf") names.insert(entry.path().string());
    return names;
}

class RandomSessionSoak : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = display::CurrentTestDesktop();
        ASSERT_NE(desktop, nullptr) << "the soak runs on the test desktop";
        for (int32_t y = 0; y < desktop->Height(); ++y)
            for (int32_t x = 0; x < desktop->Width(); ++x) desktop->Paint(x, y, PatternAt(x, y));
        scratch = fs::temp_directory_path() / ("tarnvel-soak-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch / "work");
    }

    void TearDown() override {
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
        form = std::make_unique<tarnvel::Form1>();
        form->Load();
        form->Show();
        // as large as the screen, so that a grab's edges come within reach more often
        form->Move(0, 0, 15360, 11520);
        testsupport::ProcessEvents();
        testsupport::ChooseMenu(form->mnuSelectArea);
        bool frameShown = false;
        for (runtime::Form* loaded : runtime::LoadedForms()) frameShown |= loaded != form.get();
        if (!frameShown) {
            host = std::make_unique<tarnvel::GrabFrameHost>(
                tarnvel::GrabFrameTarget{*form, form->View(), form->GrabFrameOpen});
            form->SetGrabFrameHook({[this] { host->ShowGrabFrame(); }, [this] { host->UnloadGrabFrame(); }});
        }
    }

    // A known state to compare at the start and at the end: a whole-screen
    // grab in the three boxes, the view cleared, the frame closed.
    void SettleForCounting(RandomSession& session) {
        session.CloseGrabFrame();
        session.WholeScreenGrab();
        session.Clear();
        for (int round = 0; round < 5; ++round) testsupport::ProcessEvents();
    }

    void RunSession(bool printerExpected) {
        const uint32_t seed = static_cast<uint32_t>(
            EnvironmentNumber("TARNVEL_SOAK_SEED", std::chrono::system_clock::now().time_since_epoch().count()));
        const int64_t commands = EnvironmentNumber("TARNVEL_SOAK_COMMANDS", 6000);
        std::printf("soak: seed %u (TARNVEL_SOAK_SEED=%u replays it), %lld commands, %s\n", seed, seed,
                    static_cast<long long>(commands), printerExpected ? "test printer up" : "no printer");
        RecordProperty("seed", std::to_string(seed));

        const char* pdfFolder = std::getenv("TARNVEL_TEST_PDF_DIR");
        const std::set<std::string> pdfsBefore = pdfFolder ? PdfsIn(pdfFolder) : std::set<std::string>{};

        StartMainWindow();
        RandomSession session(*form, seed, scratch, printerExpected);
        // Warm up every path once, so the toolkit's caches (fonts, the file
        // dialog, the print system) are filled before the count is taken.
        session.WholeScreenGrab();
        session.SaveGood();
        session.Print();
        SettleForCounting(session);
        const gdi::LiveObjects objectsAtStart = gdi::CountLiveObjects();
        const int32_t picturesAtStart = ole::CountLivePictures();
        const size_t heapAtStart = HeapInUse();

        const auto started = std::chrono::steady_clock::now();
        for (int64_t step = 0; step < commands; ++step) {
            session.Step();
            if (::testing::Test::HasFatalFailure()) return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        SettleForCounting(session);
        const gdi::LiveObjects objectsAtEnd = gdi::CountLiveObjects();
        const int32_t picturesAtEnd = ole::CountLivePictures();
        const size_t heapAtEnd = HeapInUse();

        // every saved file, read by an outside decoder, against the view it came from
        int64_t checked = 0;
        for (const SavedFile& file : session.Saved()) {
            const std::optional<e2etest::Screenshot> decoded = Decode(file, scratch / "work");
            if (!decoded) {
                ADD_FAILURE() << file.path << " cannot be decoded";
                continue;
            }
            EXPECT_EQ(decoded->width, file.width) << file.path;
            EXPECT_EQ(decoded->height, file.height) << file.path;
            if (decoded->width != file.width || decoded->height != file.height) continue;
            int worst = 0;
            for (const SavedFile::Sample& sample : file.samples)
                worst = std::max(worst, ChannelDifference(sample.colour, decoded->At(sample.x, sample.y)));
            // a JPEG at quality 90 stays near every pixel; a BMP is exact
            EXPECT_LE(worst, file.jpeg ? 64 : 0) << file.path << ": the pixels the view showed";
            ++checked;
        }
        for (const auto& [path, bytes] : session.Guarded()) {
            std::ifstream in(path, std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(now, bytes) << path << " was damaged by a failed save";
        }

        // the printed pages, once the print system has written them
        int64_t pages = 0;
        if (printerExpected && pdfFolder) {
            std::set<std::string> fresh;
            for (int waited = 0; waited < 120; ++waited) {
                fresh.clear();
                for (const std::string& name : PdfsIn(pdfFolder))
                    if (!pdfsBefore.count(name)) fresh.insert(name);
                if (static_cast<int64_t>(fresh.size()) >= session.Counts().prints) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            // one PDF for each print of a picture; the empty view prints none
            EXPECT_EQ(static_cast<int64_t>(fresh.size()), session.Counts().prints);
            for (const std::string& pdf : fresh) {
                const e2etest::ProgramResult info = e2etest::RunProgram({"pdfinfo", pdf});
                EXPECT_EQ(info.status, 0) << pdf;
                const size_t at = info.output.find("Pages:");
                EXPECT_TRUE(at != std::string::npos && std::atoi(info.output.c_str() + at + 6) == 1)
                    << pdf << ": one page";
                const e2etest::ProgramResult images = e2etest::RunProgram({"pdfimages", "-list", pdf});
                EXPECT_EQ(images.status, 0) << pdf;
                ++pages;
            }
        }

        for (const std::string& problem : session.Problems()) ADD_FAILURE() << problem;
        EXPECT_EQ(objectsAtEnd.Total(), objectsAtStart.Total())
            << "gdi objects: " << objectsAtStart.deviceContexts << " dc, " << objectsAtStart.bitmaps << " bitmaps, "
            << objectsAtStart.palettes << " palettes at the start; " << objectsAtEnd.deviceContexts << ", "
            << objectsAtEnd.bitmaps << ", " << objectsAtEnd.palettes << " at the end";
        EXPECT_EQ(picturesAtEnd, picturesAtStart) << "picture objects";
        const double heapGrowthMiB = (static_cast<double>(heapAtEnd) - static_cast<double>(heapAtStart)) / (1 << 20);
        EXPECT_LT(heapGrowthMiB, 16.0) << "heap at the start " << heapAtStart << " bytes, at the end " << heapAtEnd;

        std::ostringstream kinds;
        for (const auto& [kind, count] : session.Counts().byKind) kinds << " " << kind << " " << count << ",";
        std::printf("soak:%s\n", kinds.str().c_str());
        std::printf(
            "soak summary: seed %u, %lld commands in %.0f s, %zu files written and %lld checked, %lld failed saves "
            "(files kept intact: %zu), %lld prints (%lld pages checked, %lld \"Failed print\"), leaks: %d gdi "
            "objects, %d pictures, heap %+.1f MiB (%.1f MiB in use at the start)\n",
            seed, static_cast<long long>(session.Counts().commands), seconds, session.Saved().size(),
            static_cast<long long>(checked), static_cast<long long>(session.Counts().failedSaves),
            session.Guarded().size(), static_cast<long long>(session.Counts().prints), static_cast<long long>(pages),
            static_cast<long long>(session.Counts().failedPrints), objectsAtEnd.Total() - objectsAtStart.Total(),
            picturesAtEnd - picturesAtStart, heapGrowthMiB, static_cast<double>(heapAtStart) / (1 << 20));
    }

    display::TestDesktop* desktop = nullptr;
    fs::path scratch;
    std::unique_ptr<tarnvel::GrabFrameHost> host;
    std::unique_ptr<tarnvel::Form1> form;
};

TEST_F(RandomSessionSoak, ThousandsOfCommandsWithTheTestPrinter) {
    if (!std::getenv("CUPS_SERVER") || !std::getenv("TARNVEL_TEST_PDF_DIR"))
        GTEST_SKIP() << "no test printer (CUPS_SERVER, TARNVEL_TEST_PDF_DIR): scripts/test starts one";
    RunSession(true);
}

TEST_F(RandomSessionSoak, ThousandsOfCommandsWithoutAPrinter) {
    // a print system where no server listens, set before this process first asks for a printer
    const std::string nowhere = (fs::temp_directory_path() / "tarnvel-no-cups-server" / "cups.sock").string();
    setenv("CUPS_SERVER", nowhere.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    runtime::ResetPrinter();
    RunSession(false);
}

}  // namespace
}  // namespace soaktest
