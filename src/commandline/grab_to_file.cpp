#include "commandline/grab_to_file.h"

#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "capture/dragged_area_grab.h"
#include "capture/grab_choices.h"
#include "capture/grab_failure.h"
#include "capture/grab_screen_area.h"
#include "capture/stamp_watermark.h"
#include "display/display.h"
#include "kernel/path_checks.h"
#include "numbers/runtime_error.h"
#include "runtime/display_scale.h"
#include "save/save_picture_file.h"

namespace tarnvel {
namespace {

std::string GeometryText(const AreaGeometry& area) {
    return std::to_string(area.width) + "x" + std::to_string(area.height) + (area.xFromRight ? "-" : "+") +
           std::to_string(area.x) + (area.yFromBottom ? "-" : "+") + std::to_string(area.y);
}

// The area's left and top on a screen of that size; false when any of it lies off the screen.
bool PlaceOnScreen(const AreaGeometry& area, int32_t screenWidth, int32_t screenHeight, int32_t& left,
                   int32_t& top) {
    const int64_t x = area.xFromRight ? int64_t(screenWidth) - area.width - area.x : area.x;
    const int64_t y = area.yFromBottom ? int64_t(screenHeight) - area.height - area.y : area.y;
    if (x < 0 || y < 0 || x + area.width > screenWidth || y + area.height > screenHeight) return false;
    left = static_cast<int32_t>(x);
    top = static_cast<int32_t>(y);
    return true;
}

// The grab, stamped as a file shows it: at a tenth of its own height.
ole::PictureRef StampedGrab(const ScreenArea& area) {
    ole::PictureRef grab = GrabScreenArea(area);
    StampWatermark(grab, static_cast<float>(area.height * runtime::CurrentDisplayScale().TwipsPerPixel()));
    return grab;
}

}  // namespace

std::string CheckOutput(const std::string& output, int& status) {
    status = kStatusUsage;
    if (FormatOfName(output) == FileFormat::Unknown)
        return "cannot tell the format of '" + output + "' from its ending (use .png, .jpg, .jpeg or .bmp)";
    status = kStatusFailed;
    const std::string folder = kernel::FolderOf(output);
    if (!kernel::IsFolder(folder)) return "the folder '" + folder + "' does not exist";
    if (kernel::IsFolder(output)) return "'" + output + "' is a folder";
    if (!kernel::MayCreateFilesIn(folder)) return "cannot write in the folder '" + folder + "'";
    status = kStatusDone;
    return {};
}

int GrabToFile(const CommandLine& commandLine, std::string& error) {
    int status = kStatusDone;
    error = CheckOutput(commandLine.output, status);
    if (!error.empty()) return status;

    const ScreenArea screen = WholeScreen();
    if (screen.width <= 0 || screen.height <= 0) {
        error = "the screen's size could not be read";
        return kStatusFailed;
    }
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
    SetGrabChoices({commandLine.includePointer, false});

    if (commandLine.delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(commandLine.delaySeconds));

    // Each step says what failed in its own words: a grab that failed is
    // never reported as a file that could not be written.
    ole::PictureRef grab;
    try {
        grab = StampedGrab(area);
    } catch (const std::exception& failure) {
        error = platform::TellFailure(failure, kCouldNotGrab).OneLine();
        return kStatusFailed;
    }

    try {
        SavePictureFile(grab, commandLine.output, FormatOfName(commandLine.output));
    } catch (const std::exception& failure) {
        // The plain cause where the system gave one: "The disk is full."
        const platform::FailureText told = platform::TellFailure(failure, "The file could not be written.");
        error = "cannot write '" + commandLine.output + "': " + (told.cause.empty() ? told.sentence : told.cause);
        return kStatusFailed;
    }
    return kStatusDone;
}

}  // namespace tarnvel
