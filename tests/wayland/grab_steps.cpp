/*
 * Runs command-line tools, and the program itself through a sway session, to get pictures as
 * pixels that the tests can compare. The grab functions leave a PNG in the caller's folder under a
 * fixed name and share one decoding step, so a later grab into the same folder takes the place of
 * the earlier one. FrameGrabber drives the program's windows instead: Open must succeed before
 * GrabAt, because it finds the two window ids that GrabAt moves, clicks and focuses. Failures come
 * back as false or an empty string, and FrameGrabber also keeps the reason in problem_.
 */
#include "grab_steps.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace waylandtest {
namespace {

namespace fs = std::filesystem;

// pngtopnm's output goes through decoded.ppm because ReadPpm takes a path. Each call reuses that
// file, so two decodes in one folder must not overlap; the pixels in out do not depend on it
// afterwards.
bool DecodePng(const std::string& png, const std::string& folder, Screenshot& out) {
    const e2etest::ProgramResult decoded = e2etest::RunProgram({"pngtopnm", png});
    if (decoded.status != 0) return false;
    const std::string pixels = folder + "/decoded.ppm";
    std::ofstream(pixels, std::ios::binary) << decoded.output;
    return e2etest::ReadPpm(pixels, out);
}

}  // namespace

// Also gives an empty string when folder already holds a tarnvel, since copy_file without options
// refuses to overwrite. Each test therefore needs a fresh folder.
std::string InstallProgram(const std::string& folder) {
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    if (!build) return {};
    const std::string program = folder + "/tarnvel";
    std::error_code error;
    fs::copy_file(fs::path(build) / "tarnvel", program, error);
    if (error) return {};
    // Mode 0755: the session's user may be neither the owner nor in the group, and still has to
    // run the copy.
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    return program;
}

bool CommandLineGrab(const SwaySession& session, const std::string& program, const std::string& folder,
                     const std::vector<std::string>& arguments, Screenshot& out) {
    const std::string file = folder + "/grab.png";
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"--output", file});
    if (session.Run(command, 60000).status != 0) return false;
    return DecodePng(file, folder, out);
}

bool GrimWhole(const SwaySession& session, const std::string& folder, Screenshot& out) {
    const std::string file = folder + "/grim.png";
    if (session.Run({"grim", "-t", "png", file}).status != 0) return false;
    return DecodePng(file, folder, out);
}

bool GrimArea(const SwaySession& session, const std::string& folder, int32_t x, int32_t y, int32_t width,
              int32_t height, const std::string& scale, Screenshot& out) {
    const std::string file = folder + "/grim-area.png";
    // grim's region form: 68, 104, 160, 134 becomes "68,104 160x134".
    const std::string region = std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                               std::to_string(height);
    if (session.Run({"grim", "-t", "png", "-s", scale, "-g", region, file}).status != 0) return false;
    return DecodePng(file, folder, out);
}

// Counts a row once however many of its pixels differ, so the result runs from 0 to height.
// Neither block is checked against its picture's size here; callers compare the sizes first.
int32_t DifferingRows(const Screenshot& a, int32_t ax, int32_t ay, const Screenshot& b, int32_t bx, int32_t by,
                      int32_t width, int32_t height) {
    int32_t differing = 0;
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            if (a.At(ax + column, ay + row) != b.At(bx + column, by + row)) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

FrameGrabber::FrameGrabber(const SwaySession& session, const std::string& program, const std::string& folder)
    : session_(session), program_(program), folder_(folder) {}

bool FrameGrabber::Open(int32_t x, int32_t y) {
    running_ = std::make_unique<UserProgram>(session_, std::vector<std::string>{program_}, folder_ + "/stderr");
    if (!WaitFor([&] {
            const auto windows = session_.VisibleWindows("^Tarnvel$");
            if (!windows.empty()) mainWindow_ = windows.front();
            return !mainWindow_.empty();
        })) {
        problem_ = "the main window did not show: " + ReadFile(folder_ + "/stderr");
        return false;
    }
    if (!session_.MoveWindow(mainWindow_, x, y, true)) {
        problem_ = "the main window could not be placed";
        return false;
    }
    // Clicks are offsets from where the window really is, so its place is read back after the
    // move.
    const Geometry main = *session_.WindowGeometry(mainWindow_);
    session_.Click(main.x + 105, main.y + 34);  // the area button
    if (!WaitFor([&] {
            for (const std::string& id : session_.ProgramWindows()) {
                const auto geometry = session_.WindowGeometry(id);
                // The frame is told from the program's other windows by not being the main one and
                // by a width of 21 to 399.
                if (id != mainWindow_ && geometry && geometry->width > 20 && geometry->width < 400) frame_ = id;
            }
            return !frame_.empty();
        })) {
        problem_ = "the grab frame did not open";
        return false;
    }
    return true;
}

bool FrameGrabber::GrabAt(int32_t x, int32_t y, Geometry& markedOut, Screenshot& copied) {
    if (!session_.MoveWindow(frame_, x, y, true)) {
        problem_ = "the frame could not be placed";
        return false;
    }
    // Both the marked rectangle and the click follow the place read back, not the one asked for: a
    // frame at 60, 80 marks 68, 104.
    const Geometry placed = *session_.WindowGeometry(frame_);
    // markedRectangle lies 8 and 24 pixels inside the client area, 160x134 of them.
    markedOut = {placed.x + 8, placed.y + 24, 160, 134};
    session_.Click(placed.x + 25, placed.y + 9);  // Grab
    // The frame comes back once the copy is done.
    if (!WaitFor([&] {
            for (const std::string& id : session_.ProgramWindows()) {
                if (id == frame_) return true;
            }
            return false;
        })) {
        problem_ = "the frame did not come back after the grab";
        return false;
    }
    // sway keeps the input on the frame, whatever is clicked; its own command moves it.
    session_.Run({"swaymsg", "[id=" + mainWindow_ + "] focus"});
    // The key press below goes to the active window, so Ctrl+C must wait until xdotool's answer
    // starts with the main window's id.
    if (!WaitFor([&] { return session_.Run({"xdotool", "getactivewindow"}).output.find(mainWindow_) == 0; })) {
        problem_ = "the main window did not take the input";
        return false;
    }
    session_.Run({"xdotool", "key", "ctrl+c"});
    const std::string png = folder_ + "/clipboard.png";
    if (!WaitFor([&] {
            const e2etest::ProgramResult read =
                session_.Run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
            // Until Ctrl+C has been handled the clipboard holds the grab before.
            if (read.status != 0 || read.output.empty() || read.output == lastCopy_) return false;
            // Remembered only once a new picture is accepted, so the next call can tell its own
            // copy from this one.
            lastCopy_ = read.output;
            std::ofstream(png, std::ios::binary) << read.output;
            return true;
        })) {
        problem_ = "Ctrl+C put no picture on the clipboard";
        return false;
    }
    if (!DecodePng(png, folder_, copied)) {
        problem_ = "the clipboard holds no PNG";
        return false;
    }
    return true;
}

}  // namespace waylandtest
