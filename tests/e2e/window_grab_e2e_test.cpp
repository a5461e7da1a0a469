// Window grabs and Stamp Grabs as a user meets them, under openbox and icewm
// on a root painted with a picture whose every pixel tells where it is, beside
// real clients (xlogo, xterm): from the command line, and from the Grab menu
// with the view read back through the clipboard. Each grab is judged against
// ImageMagick's import of the root window, cut where xwininfo says the
// window's frame (or its own area) lies; with Stamp Grabs off, every pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "user_session_desktop.h"
#include "window_manager.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// What xwininfo says of a window: where its inside lies and how wide its X border is.
std::optional<Box> XwininfoBox(const std::string& window, bool withBorder) {
    const ProgramResult info = RunProgram({"xwininfo", "-id", window});
    if (info.status != 0) return std::nullopt;
    Box box;
    int32_t border = 0;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        const auto valueAfter = [&line](const std::string& label) -> std::optional<int32_t> {
            const auto at = line.find(label);
            if (at == std::string::npos) return std::nullopt;
            return std::stoi(line.substr(at + label.size()));
        };
        if (auto value = valueAfter("Absolute upper-left X:")) box.x = *value;
        if (auto value = valueAfter("Absolute upper-left Y:")) box.y = *value;
        if (auto value = valueAfter("  Width:")) box.width = *value;
        if (auto value = valueAfter("  Height:")) box.height = *value;
        if (auto value = valueAfter("Border width:")) border = *value;
    }
    if (withBorder) box = {box.x - border, box.y - border, box.width + 2 * border, box.height + 2 * border};
    return box;
}

// The frame the window manager put round the client, border and all.
std::optional<Box> FrameBox(const std::string& client) {
    const std::string frame = TopLevelAncestor(client);
    if (frame.empty()) return std::nullopt;
    return XwininfoBox(frame, true);
}

std::optional<Box> ClientBox(const std::string& client) { return XwininfoBox(client, false); }

// The part of the screenshot inside the box (clipped to the screen).
Screenshot Cut(const Screenshot& screen, Box box) {
    const int32_t left = std::max(box.x, 0), top = std::max(box.y, 0);
    const int32_t right = std::min(box.x + box.width, screen.width);
    const int32_t bottom = std::min(box.y + box.height, screen.height);
    Screenshot cut;
    cut.width = std::max(right - left, 0);
    cut.height = std::max(bottom - top, 0);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint32_t colour = screen.At(x, y);
            cut.rgb.push_back(static_cast<uint8_t>(colour >> 16));
            cut.rgb.push_back(static_cast<uint8_t>(colour >> 8));
            cut.rgb.push_back(static_cast<uint8_t>(colour));
        }
    return cut;
}

int64_t DifferingPixels(const Screenshot& a, const Screenshot& b) {
    if (a.width != b.width || a.height != b.height) return INT64_MAX;
    int64_t differing = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) differing += a.At(x, y) != b.At(x, y);
    return differing;
}

// Encoded picture bytes, decoded by ImageMagick.
std::optional<Screenshot> Decode(const std::string& bytes, const std::string& format, const fs::path& folder) {
    const fs::path file = folder / ("decoded-input." + format);
    std::ofstream(file, std::ios::binary) << bytes;
    const fs::path ppm = folder / "decoded.ppm";
    if (RunProgram({"convert", format + ":" + file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()})
            .status != 0)
        return std::nullopt;
    Screenshot picture;
    if (!ReadPpm(ppm.string(), picture)) return std::nullopt;
    return picture;
}

std::string PointerName() {
    const std::string program = std::string(std::getenv("TARNVEL_BUILD_DIR")) + "/tests/e2e/pointer_name";
    std::string name = RunProgram({program}).output;
    while (!name.empty() && (name.back() == '\n')) name.pop_back();
    return name;
}

// A client of the desktop's own at a place and size of the test's choosing.
struct Client {
    std::unique_ptr<BackgroundProgram> process;
    std::string window;
};

class WindowGrabEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    WindowGrabEndToEnd() : EndToEndTest("tarnvel-window-grab") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        desktop = std::make_unique<SessionDesktop>(kScreenWidth, kScreenHeight, scratch.String(), GetParam());
        ASSERT_TRUE(desktop->Ready()) << desktop->Failure();
        ASSERT_NO_FATAL_FAILURE(StartClient({"xlogo", "-geometry", "220x160+40+50"}, "tarnvel-test-logo", logo));
        ASSERT_NO_FATAL_FAILURE(
            StartClient({"xterm", "-geometry", "40x12+330+70", "-e", "cat"}, "tarnvel-test-terminal", terminal));
    }
    void TearDown() override {
        logo = {};
        terminal = {};
        desktop.reset();
    }

    void StartClient(std::vector<std::string> command, const std::string& title, Client& client) {
        command.insert(command.begin() + 1, {"-title", title});
        client.process = std::make_unique<BackgroundProgram>(command);
        ASSERT_TRUE(client.process->Started());
        client.window = WaitForWindow("^" + title + "$", 10000);
        ASSERT_FALSE(client.window.empty()) << title << " never showed";
        ASSERT_TRUE(SettledGeometry(client.window));
    }

    Screenshot Screen() {
        Screenshot screen;
        EXPECT_TRUE(TakeScreenshot(scratch.String(), screen));
        return screen;
    }

    // The grab equals the screen cut at the box, every pixel.
    void ExpectGrabIsTheScreenAt(const Screenshot& grab, const std::optional<Box>& box, const std::string& what) {
        ASSERT_TRUE(box) << what << ": xwininfo could not say where it is";
        const Screenshot cut = Cut(Screen(), *box);
        ASSERT_GT(cut.width, 0) << what;
        EXPECT_EQ(grab.width, cut.width) << what;
        EXPECT_EQ(grab.height, cut.height) << what;
        EXPECT_EQ(DifferingPixels(grab, cut), 0) << what << ": the grab is not the screen's pixels";
    }

    std::optional<Screenshot> GrabFromCommandLine(std::vector<std::string> options, const std::string& format = "png") {
        options.insert(options.begin(), program);
        const ProgramResult run = RunProgram(options);
        EXPECT_EQ(run.status, 0);
        if (run.status != 0) return std::nullopt;
        return Decode(run.output, format, scratch.Path());
    }

    std::unique_ptr<SessionDesktop> desktop;
    Client logo;
    Client terminal;
};

TEST_P(WindowGrabEndToEnd, TheCommandLineGrabsAWindowWithItsFrameOrItsOwnAreaToStandardOutput) {
    for (const Client* client : {&logo, &terminal}) {
        const std::optional<Screenshot> framed = GrabFromCommandLine({"--window", client->window, "--no-stamp", "--output", "-"});
        ASSERT_TRUE(framed) << "no PNG on standard output";
        ExpectGrabIsTheScreenAt(*framed, FrameBox(client->window), "the framed " + client->window);

        std::ostringstream hexadecimal;
        hexadecimal << "0x" << std::hex << std::stoul(client->window);
        const std::optional<Screenshot> inside =
            GrabFromCommandLine({"--window", hexadecimal.str(), "--no-frame", "--no-stamp", "--output", "-"});
        ASSERT_TRUE(inside);
        ExpectGrabIsTheScreenAt(*inside, ClientBox(client->window), "the client area of " + hexadecimal.str());
    }

    // The active window, and another format on standard output.
    ActivateWindow(terminal.window);
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == terminal.window; }));
    const std::optional<Screenshot> active =
        GrabFromCommandLine({"--active-window", "--no-stamp", "--output", "-", "--format", "bmp"}, "bmp");
    ASSERT_TRUE(active);
    ExpectGrabIsTheScreenAt(*active, FrameBox(terminal.window), "the active window as BMP");

    // The stamp is on unless asked off: a stamped grab differs from the screen.
    const std::optional<Screenshot> stamped = GrabFromCommandLine({"--window", logo.window, "--output", "-"});
    ASSERT_TRUE(stamped);
    const std::optional<Box> logoFrame = FrameBox(logo.window);
    ASSERT_TRUE(logoFrame);
    EXPECT_GT(DifferingPixels(*stamped, Cut(Screen(), *logoFrame)), 0) << "the stamp is missing";
}

TEST_P(WindowGrabEndToEnd, TheCommandLineSaysWhatIsWrongWithAWindowId) {
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--window", "0x7ffffff0", "--output", "-"}, 1, "cannot grab the window 0x7ffffff0"},
        {{"--window", "zebra", "--output", "-"}, 2, "malformed window id 'zebra'"},
        {{"--window", "0", "--output", "-"}, 2, "malformed window id '0'"},
        {{"--whole-screen", "--no-frame", "--output", "-"}, 2, "--no-frame is for"},
        {{"--whole-screen", "--format", "gif", "--output", "-"}, 2, "unknown format 'gif'"},
    };
    for (const Case& one : cases) {
        const fs::path errors = scratch.Path() / "errors.txt";
        std::vector<std::string> command{program};
        command.insert(command.end(), one.options.begin(), one.options.end());
        const ProgramResult run = RunProgram(command, 20000, errors.string());
        EXPECT_EQ(run.status, one.status) << one.message;
        EXPECT_TRUE(run.output.empty()) << one.message << ": nothing goes to standard output";
        const std::string said = FileBytes(errors.string());
        EXPECT_NE(said.find(one.message), std::string::npos) << said;
    }
}

// The view, read back through Edit > Copy and xclip.
class MenuWindowGrab : public WindowGrabEndToEnd {
protected:
    void TearDown() override {
        tarnvel.reset();
        holder.reset();
        WindowGrabEndToEnd::TearDown();
    }
    void StartProgram() {
        tarnvel = std::make_unique<RunningProgram>(std::vector<std::string>{program});
        ASSERT_FALSE(tarnvel->MainWindow().empty()) << "no visible window named Tarnvel";
        mainWindow = tarnvel->MainWindow();
        // Away from the clients, so none of them is covered.
        ASSERT_TRUE(PlaceWindow(mainWindow, 560, 380, 420, 330));
        ASSERT_NO_FATAL_FAILURE(Focus());
    }
    void Focus() {
        const std::optional<WindowGeometry> where = SettledGeometry(mainWindow);
        ASSERT_TRUE(where);
        // The empty view, where a click does nothing but give the window the focus.
        ClickAt(where->x + where->width / 2, where->y + where->height - 60);
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << "the main window never got the focus";
    }
    std::optional<Screenshot> Copied() {
        // Something else on the clipboard first, so what comes next is this copy.
        const fs::path filler = scratch.Path() / "filler.txt";
        std::ofstream(filler).put('x');
        // In the foreground of its own process, which ends when our copy takes the clipboard over.
        holder = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", filler.string()});
        EXPECT_TRUE(WaitFor([] { return RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"})
                                            .output.find("image/png") == std::string::npos; }));
        PressKeys({"ctrl+c"});
        if (!WaitFor([] { return RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"})
                                     .output.find("image/png") != std::string::npos; }))
            return std::nullopt;
        return Decode(RunProgram({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}).output, "png",
                      scratch.Path());
    }
    // Grab, Pick Window; true once the pointer is the cross.
    bool StartPick() {
        PressKeys({"alt+g", "p"});
        return WaitFor([] { return PointerName() == "crosshair"; });
    }
    bool PickEnded() {
        return WaitFor([] { return PointerName() != "crosshair"; });
    }

    std::unique_ptr<RunningProgram> tarnvel;
    std::unique_ptr<BackgroundProgram> holder;
    std::string mainWindow;
};

TEST_P(MenuWindowGrab, ActiveAndPickedWindowsAndTheWholeScreenAreTheScreensPixelsWithStampGrabsOff) {
    // The terminal was active before ours.
    ActivateWindow(terminal.window);
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == terminal.window; }));
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    PressKeys({"alt+g", "t"});  // Stamp Grabs off
    PressKeys({"alt+g", "a"});
    std::optional<Screenshot> grab = Copied();
    ASSERT_TRUE(grab) << "Active Window put nothing in the view";
    ExpectGrabIsTheScreenAt(*grab, FrameBox(terminal.window), "Active Window");

    // Picked with the pointer: the logo, framed.
    ASSERT_TRUE(StartPick()) << "the pointer never became the cross";
    ClickAt(150, 130);
    ASSERT_TRUE(PickEnded());
    grab = Copied();
    ASSERT_TRUE(grab);
    ExpectGrabIsTheScreenAt(*grab, FrameBox(logo.window), "Pick Window");

    // Escape and the right button give up and leave the view as it was.
    ASSERT_TRUE(StartPick());
    PressKeys({"Escape"});
    ASSERT_TRUE(PickEnded()) << "Escape did not end the pick";
    ASSERT_TRUE(StartPick());
    MoveMouse(420, 120);
    Xdotool({"click", "3"});
    ASSERT_TRUE(PickEnded()) << "the right button did not end the pick";
    grab = Copied();
    ASSERT_TRUE(grab);
    ExpectGrabIsTheScreenAt(*grab, FrameBox(logo.window), "the view after the cancelled picks");

    // Window Frames off: the client area alone.
    PressKeys({"alt+g", "f"});
    ASSERT_TRUE(StartPick());
    ClickAt(420, 140);
    ASSERT_TRUE(PickEnded());
    grab = Copied();
    ASSERT_TRUE(grab);
    ExpectGrabIsTheScreenAt(*grab, ClientBox(terminal.window), "Pick Window without the frame");

    // The whole screen with the stamp off: every pixel but our own window's, which shows the grab now.
    PressKeys({"alt+g", "w"});
    grab = Copied();
    ASSERT_TRUE(grab);
    const Screenshot screen = Screen();
    ASSERT_EQ(grab->width, screen.width);
    ASSERT_EQ(grab->height, screen.height);
    const std::optional<Box> ours = FrameBox(mainWindow);
    ASSERT_TRUE(ours);
    int64_t differing = 0, compared = 0;
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x) {
            if (x >= ours->x && x < ours->x + ours->width && y >= ours->y && y < ours->y + ours->height) continue;
            ++compared;
            differing += grab->At(x, y) != screen.At(x, y);
        }
    EXPECT_GT(compared, screen.width * screen.height / 2);
    EXPECT_EQ(differing, 0) << "Whole Screen with Stamp Grabs off is not the screen";

    // Both choices outlive the program: after a restart, the active window's own area, unstamped.
    EXPECT_EQ(tarnvel->Close(), 0);
    tarnvel.reset();
    ActivateWindow(logo.window);
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == logo.window; }));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    PressKeys({"alt+g", "a"});
    grab = Copied();
    ASSERT_TRUE(grab);
    ExpectGrabIsTheScreenAt(*grab, ClientBox(logo.window), "Active Window after a restart");
}

const auto kWindowManagers = ::testing::Values(WindowManager::Openbox, WindowManager::IceWm);
const auto kWindowManagerName = [](const ::testing::TestParamInfo<WindowManager>& info) {
    return WindowManagerName(info.param);
};
INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowGrabEndToEnd, kWindowManagers, kWindowManagerName);
INSTANTIATE_TEST_SUITE_P(WindowManagers, MenuWindowGrab, kWindowManagers, kWindowManagerName);

}  // namespace
}  // namespace e2etest
