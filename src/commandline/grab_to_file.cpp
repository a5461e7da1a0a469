#include "commandline/grab_to_file.h"

#include <chrono>
#include <exception>
#include <thread>

#include "capture/grab_window_region.h"
#include "capture/stamp_watermark.h"
#include "display/display.h"
#include "kernel/path_checks.h"
#include "numbers/numbers.h"
#include "numbers/runtime_error.h"
#include "runtime/screen.h"
#include "save/save_picture_file.h"
#include "shell/main_window.h"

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

// As the grab frame puts its area into the view: the picture, placed and
// shown, its size recorded, then stamped.
bool GrabAreaIntoView(ImageView& view, int32_t left, int32_t top, int32_t width, int32_t height) {
    ole::PictureRef picture = GrabWindowRegion(display::GetDesktopWindow(), 0, left, top, width, height);
    if (!picture) return false;
    view.pictureView.SetPicture(picture);
    view.pictureView.SetTop(600);
    view.pictureView.SetLeft(240);
    view.pictureView.SetVisible(true);
    view.GrabWidth = platform::ToInt32(static_cast<float>(width) * runtime::Screen().TwipsPerPixelX());
    view.GrabHeight = platform::ToInt32(static_cast<float>(height) * runtime::Screen().TwipsPerPixelY());
    StampWatermark(view);
    return true;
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

    display::RECT screen{};
    if (!display::GetWindowRect(display::GetDesktopWindow(), &screen)) {
        error = "the screen's size could not be read";
        return kStatusFailed;
    }
    const int32_t screenWidth = screen.right - screen.left;
    const int32_t screenHeight = screen.bottom - screen.top;
    int32_t left = 0, top = 0;
    if (commandLine.action == CommandLineAction::GrabArea &&
        !PlaceOnScreen(commandLine.area, screenWidth, screenHeight, left, top)) {
        error = "the area " + GeometryText(commandLine.area) + " is not inside the screen (" +
                std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + ")";
        return kStatusFailed;
    }

    if (commandLine.delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(commandLine.delaySeconds));

    try {
        MainWindow form;  // never shown: the grab goes through its view as a grab in the window does
        form.Load();
        bool grabbed = true;
        if (commandLine.action == CommandLineAction::GrabWholeScreen) {
            form.GrabWholeScreen();
        } else {
            grabbed = GrabAreaIntoView(form.View(), left, top, commandLine.area.width, commandLine.area.height);
        }
        // A screen that could not be read leaves the view without a picture.
        if (!grabbed || !form.pictureView.Picture()) {
            error = "the screen could not be read";
            return kStatusFailed;
        }
        SavePictureFile(form.pictureView, commandLine.output, FormatOfName(commandLine.output));
        form.Unload();
    } catch (const platform::RuntimeError& failure) {
        // The plain cause where the system gave one: "The disk is full."
        error = "cannot write '" + commandLine.output + "': " +
                (failure.Cause().empty() ? failure.Description() : failure.Cause());
        return kStatusFailed;
    } catch (const std::exception& failure) {
        error = "cannot write '" + commandLine.output + "': " + failure.what();
        return kStatusFailed;
    }
    return kStatusDone;
}

}  // namespace tarnvel
