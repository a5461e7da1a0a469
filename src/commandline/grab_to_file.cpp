/*
 * Carries a command-line grab from the first check to the written picture, turning a failure into
 * one line of text and an exit status. GrabToFile runs the steps in order: check the output,
 * settle the area, wait, copy and stamp the screen, then write to a named file or standard output.
 * The window, grab and write helpers report trouble by throwing, and GrabToFile catches around
 * each step so that the text names the step. A dragged area is chosen before the wait, a window is
 * looked up after it.
 */
#include "commandline/grab_to_file.h"

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include "capture/dragged_area_grab.h"
#include "capture/grab_choices.h"
#include "capture/grab_failure.h"
#include "capture/grab_screen_area.h"
#include "capture/stamp_watermark.h"
#include "capture/window_grab.h"
#include "display/display.h"
#include "kernel/path_checks.h"
#include "kernel/standard_output.h"
#include "numbers/runtime_error.h"
#include "runtime/display_scale.h"
#include "save/save_picture_file.h"

namespace tarnvel {
namespace {

// Gives the area back in the form it is typed, the sign telling the edge: 300 by 200, 20 from the
// right and 10 from the top, reads "300x200-20+10".
std::string GeometryText(const AreaGeometry& area) {
    return std::to_string(area.width) + "x" + std::to_string(area.height) + (area.xFromRight ? "-" : "+") +
           std::to_string(area.x) + (area.yFromBottom ? "-" : "+") + std::to_string(area.y);
}

// The area's left and top on a screen of that size; false when any of it lies off the screen.
bool PlaceOnScreen(const AreaGeometry& area, int32_t screenWidth, int32_t screenHeight, int32_t& left,
                   int32_t& top) {
    // Worked out in 64 bits so that large numbers from the command line cannot overflow. On a
    // screen 1920 wide, an area 300 wide and 20 from the right starts at 1920 - 300 - 20 = 1600.
    const int64_t x = area.xFromRight ? int64_t(screenWidth) - area.width - area.x : area.x;
    const int64_t y = area.yFromBottom ? int64_t(screenHeight) - area.height - area.y : area.y;
    // Touching the far edge is allowed: 1600 + 320 on a 1920 screen passes, one pixel more does
    // not. left and top are written only once both axes fit.
    if (x < 0 || y < 0 || x + area.width > screenWidth || y + area.height > screenHeight) return false;
    left = static_cast<int32_t>(x);
    top = static_cast<int32_t>(y);
    return true;
}

// The grab, stamped as a file shows it: at a tenth of its own height.
ole::PictureRef StampedGrab(const ScreenArea& area, bool stamp) {
    ole::PictureRef grab = GrabScreenArea(area);
    // The height goes over in twips, not pixels: 1080 pixels at 15 twips each make 16200.
    if (stamp) StampWatermark(grab, static_cast<float>(area.height * runtime::CurrentDisplayScale().TwipsPerPixel()));
    return grab;
}

std::string WindowIdText(uint32_t window) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Digits come out lowest first, so each goes in at the front: 419 gives 3, a, 1 and reads
    // "0x1a3". Testing after the body lets 0 still yield one digit.
    do {
        text.insert(text.begin(), digits[window % 16]);
        window /= 16;
    } while (window != 0);
    return "0x" + text;
}

// The window's area, looked up after the delay so the user can bring it up meanwhile.
ScreenArea WindowAreaToGrab(const CommandLine& commandLine) {
    // Any action but GrabWindow ends at the active window, so GrabToFile calls this for the two
    // window actions only.
    const display::HWND window = commandLine.action == CommandLineAction::GrabWindow
                                     ? display::HWND(commandLine.window)
                                     : ActiveWindowToGrab(false);
    return WindowArea(window, commandLine.windowFrame);
}

// The match is exact; an empty format, like any other text, gives PNG.
FileFormat FormatForStandardOutput(const std::string& format) {
    if (format == "jpg") return FileFormat::Jpeg;
    if (format == "bmp") return FileFormat::Bmp;
    return FileFormat::Png;
}

// The file goes whole to standard output, written first where nobody else can reach it.
void WriteToStandardOutput(const ole::PictureRef& grab, FileFormat format) {
    kernel::PassingFile passing(format == FileFormat::Jpeg ? "grab.jpg" : format == FileFormat::Bmp ? "grab.bmp" : "grab.png");
    if (!passing.Ready()) throw std::runtime_error("no room for it in the temporary folder");
    // The picture is complete in the passing file before the first byte is copied, so a save that
    // throws puts nothing on standard output.
    SavePictureFile(grab, passing.Path(), format);
    std::string cause;
    if (!passing.CopyToStandardOutput(cause)) throw std::runtime_error(cause);
}

}  // namespace

std::string CheckOutput(const std::string& output, int& status) {
    status = kStatusDone;
    // Standard output has no ending or folder to judge, so it is settled before those checks.
    if (output == kStandardOutput) {
        if (kernel::StandardOutputIsOpen()) return {};
        status = kStatusFailed;
        return "the standard output is closed";
    }
    // status is set ahead of the tests so that an early return carries it: an unknown ending is
    // wrong usage, while the folder troubles further down count as failed.
    status = kStatusUsage;
    if (FormatOfName(output) == FileFormat::Unknown)
        return "cannot tell the format of '" + output + "' from its ending (use .png, .jpg, .jpeg or .bmp)";
    status = kStatusFailed;
    const std::string folder = kernel::FolderOf(output);
    if (!kernel::IsFolder(folder)) return "the folder '" + folder + "' does not exist";
    // A folder can bear a picture's ending too, such as "shots.png", and would pass the ending
    // check.
    if (kernel::IsFolder(output)) return "'" + output + "' is a folder";
    if (!kernel::MayCreateFilesIn(folder)) return "cannot write in the folder '" + folder + "'";
    status = kStatusDone;
    return {};
}

int GrabToFile(const CommandLine& commandLine, std::string& error) {
    int status = kStatusDone;
    // Done first, so a bad output name costs the user neither a drag nor the delay. It also
    // empties error, which stays empty on success.
    error = CheckOutput(commandLine.output, status);
    if (!error.empty()) return status;

    const ScreenArea screen = WholeScreen();
    if (screen.width <= 0 || screen.height <= 0) {
        error = "the screen's size could not be read";
        return kStatusFailed;
    }
    // The whole screen stands unless a branch below replaces it.
    ScreenArea area = screen;
    if (commandLine.action == CommandLineAction::GrabArea) {
        area.width = commandLine.area.width;
        area.height = commandLine.area.height;
        if (!PlaceOnScreen(commandLine.area, screen.width, screen.height, area.left, area.top)) {
            error = "the area " + GeometryText(commandLine.area) + " is not inside the screen (" +
                    std::to_string(screen.width) + "x" + std::to_string(screen.height) + ")";
            return kStatusFailed;
        }
    }

    if (commandLine.action == CommandLineAction::GrabDraggedArea) {
        try {
            const std::optional<ScreenArea> dragged = DragScreenArea();
            // No area means the drag was given up, which ends the run as a failure with nothing
            // written.
            if (!dragged) {
                error = "cancelled";
                return kStatusFailed;
            }
            area = *dragged;
        } catch (const std::exception& failure) {
            error = platform::TellFailure(failure, "An area could not be dragged.").OneLine();
            return kStatusFailed;
        }
    }
    // StampedGrab takes no pointer argument, so the choice has to be stored before it is called.
    CurrentGrabChoices().includePointer = commandLine.includePointer;

    // Zero or less skips the wait; fractions count, so 0.5 waits half a second.
    if (commandLine.delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(commandLine.delaySeconds));

    const bool windowGrab = commandLine.action == CommandLineAction::GrabActiveWindow ||
                            commandLine.action == CommandLineAction::GrabWindow;
    if (windowGrab) {
        try {
            area = WindowAreaToGrab(commandLine);
        } catch (const std::exception& failure) {
            // The cause alone says it best, with the window it is about.
            const platform::FailureText told = platform::TellFailure(failure, "The window could not be found.");
            const std::string why = told.cause.empty() ? told.sentence : told.cause;
            error = commandLine.action == CommandLineAction::GrabWindow && display::CanFindWindows()
                        ? "cannot grab the window " + WindowIdText(commandLine.window) + ": " + why
                        : "cannot grab the active window: " + why;
            return kStatusFailed;
        }
    }

    // Each step says what failed in its own words: a grab that failed is
    // never reported as a file that could not be written.
    ole::PictureRef grab;
    try {
        grab = StampedGrab(area, commandLine.stamp);
    } catch (const std::exception& failure) {
        error = platform::TellFailure(failure, kCouldNotGrab).OneLine();
        return kStatusFailed;
    }

    const bool toStandardOutput = commandLine.output == kStandardOutput;
    // Only a file name is quoted in the error text.
    const std::string outputName = toStandardOutput ? std::string("the standard output") : "'" + commandLine.output + "'";
    try {
        if (toStandardOutput)
            WriteToStandardOutput(grab, FormatForStandardOutput(commandLine.format));
        else
            SavePictureFile(grab, commandLine.output, FormatOfName(commandLine.output));
    } catch (const std::exception& failure) {
        // The plain cause where the system gave one: "The disk is full."
        const platform::FailureText told = platform::TellFailure(failure, "The file could not be written.");
        error = "cannot write " + outputName + ": " + (told.cause.empty() ? told.sentence : told.cause);
        return kStatusFailed;
    }
    return kStatusDone;
}

}  // namespace tarnvel
