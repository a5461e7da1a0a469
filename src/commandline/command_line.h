#pragma once
// What the command line asks for: the window (no arguments), the help or the
// version text, or a grab of the whole screen or an area straight to a file.
//
//   tarnvel --whole-screen --output FILE [--delay SECONDS]
//   tarnvel --area WxH+X+Y --output FILE [--delay SECONDS]
//   tarnvel --select --output FILE [--delay SECONDS]
//   tarnvel --active-window | --window ID [--no-frame] --output FILE
// and --pointer, --no-stamp with any of them; --output - [--format png|jpg|bmp]
// writes to standard output.
//
// Plain text only: nothing here needs a display.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvel {

enum class CommandLineAction {
    ShowWindow, ShowHelp, ShowVersion, GrabWholeScreen, GrabArea, GrabDraggedArea, GrabActiveWindow, GrabWindow
};

// An area in X geometry terms: a negative offset counts from the right or
// bottom edge of the screen.
struct AreaGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool xFromRight = false;
    bool yFromBottom = false;
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::ShowWindow;
    AreaGeometry area;
    std::string output;  // "-": standard output
    double delaySeconds = 0;
    bool includePointer = false;
    uint32_t window = 0;       // --window: the X window id
    bool windowFrame = true;   // --no-frame: the client area alone
    bool stamp = true;         // --no-stamp: the screen's pixels, nothing added
    std::string format;        // --format, for standard output: "png", "jpg" or "bmp"; empty: png
};

// The output name that stands for standard output.
constexpr char kStandardOutput[] = "-";

// Exit statuses: done, could not be done, asked wrongly.
constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;

struct ParsedCommandLine {
    CommandLine commandLine;
    std::string error;  // empty when the arguments make sense; else one line, and the status is kStatusUsage
};

// arguments excludes the program's own name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// An X window id, decimal or 0x hexadecimal, not 0; false for anything else.
bool ParseWindowId(const std::string& text, uint32_t& window);

// "WxH+X+Y", "WxH-X-Y" (and mixed), or "WxH" at the top-left; false for anything else.
bool ParseAreaGeometry(const std::string& text, AreaGeometry& area);

// The usage text --help prints; program is the name it was started by.
std::string HelpText(const std::string& program);
std::string VersionText();

}  // namespace tarnvel
