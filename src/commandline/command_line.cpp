/*
 * Turns the program's arguments into one action with its settings, or into one error sentence.
 * ParseCommandLine first walks the arguments, mostly noting which options came and their raw text;
 * after the walk it checks the combination and converts the texts with the small parsers for
 * window ids, geometries and seconds. Those parsers only return success or failure, and
 * ParseCommandLine words the message. The first check that fails decides which message is given,
 * so the order of the checks matters.
 */
#include "commandline/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tarnvel {
namespace {

// The longest wait a script may ask for: a day.
constexpr double kLongestDelaySeconds = 86400;

// Digits only, at most what an int32_t holds.
bool ParseCount(const std::string& text, std::size_t& at, int32_t& value) {
    // On success at stands on the first character that is not a digit, where the caller goes on
    // reading. Without a single digit the result is false, although value has been set to 0.
    const std::size_t start = at;
    int64_t number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the text is.
        // 2147483647 passes, 2147483648 does not.
        if (number > std::numeric_limits<int32_t>::max()) return false;
        ++at;
    }
    value = static_cast<int32_t>(number);
    return at > start;
}

// The sign chooses the edge and does not negate the number: "-20" gives 20 with fromFarEdge true,
// "+20" gives 20 with it false. This keeps "-0" and "+0" apart, which a signed number could not.
bool ParseOffset(const std::string& text, std::size_t& at, int32_t& value, bool& fromFarEdge) {
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
    fromFarEdge = text[at] == '-';
    ++at;
    return ParseCount(text, at, value);
}

std::optional<double> ParseSeconds(const std::string& text) {
    // strtod would accept a sign and skip leading blanks, so these are turned away first.
    if (text.empty() || text.front() == '-' || text.front() == '+' || text.front() == ' ') return std::nullopt;
    // strtod reports a range error through errno and does not clear it on success, so an old value
    // would look like a failure here.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must have been read: "2s" stops at the s and is refused. A delay of exactly
    // 86400 is still allowed.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 ||
        value > kLongestDelaySeconds)
        return std::nullopt;
    // Only plain decimals: no hexadecimal or exponent spellings.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
    return value;
}

// The result is built afresh, so settings gathered before the failure do not travel with the
// error.
ParsedCommandLine Refused(std::string message) {
    ParsedCommandLine parsed;
    parsed.error = std::move(message);
    return parsed;
}

}  // namespace

// Accepts 1 to 4294967295 and writes window only on success. "0x1a" is read as 1, then 1 * 16 + 10
// = 26. A bare "0x" is too short to count as hexadecimal and fails at the x as a decimal number.
bool ParseWindowId(const std::string& text, uint32_t& window) {
    const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::size_t start = hexadecimal ? 2 : 0;
    if (text.size() <= start) return false;
    uint64_t number = 0;
    for (std::size_t at = start; at < text.size(); ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hexadecimal && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hexadecimal && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        number = number * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
        // Stopping at the first value past 32 bits also keeps the 64-bit number from wrapping on
        // long input.
        if (number > std::numeric_limits<uint32_t>::max()) return false;
    }
    if (number == 0) return false;
    window = static_cast<uint32_t>(number);
    return true;
}

bool ParseAreaGeometry(const std::string& text, AreaGeometry& area) {
    // Filled in place of area, so a refused text leaves the caller's area untouched.
    // "640x480-10+20" gives x 10 from the right and y 20 from the top.
    AreaGeometry parsed;
    std::size_t at = 0;
    if (!ParseCount(text, at, parsed.width)) return false;
    if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
    ++at;
    if (!ParseCount(text, at, parsed.height)) return false;
    if (parsed.width <= 0 || parsed.height <= 0) return false;
    // The size alone is enough and leaves the offsets at their defaults. Once anything follows it,
    // both offsets are required and must end the text, so "640x480+10" is refused.
    if (at < text.size()) {
        if (!ParseOffset(text, at, parsed.x, parsed.xFromRight)) return false;
        if (!ParseOffset(text, at, parsed.y, parsed.yFromBottom)) return false;
        if (at != text.size()) return false;
    }
    area = parsed;
    return true;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    CommandLine& line = parsed.commandLine;
    bool wholeScreen = false;
    bool select = false;
    // Optionals keep an option that was not given apart from one given with an empty value.
    std::optional<std::string> areaText;
    std::optional<std::string> output;
    std::optional<std::string> delayText;
    bool activeWindow = false;
    std::optional<std::string> windowText;
    bool noFrame = false;
    bool noStamp = false;
    std::optional<std::string> formatText;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--output=a=b" has the value "a=b". Short options are not
        // split: "-o=x" stays whole and is unknown.
        if (option.rfind("--", 0) == 0) {
            const std::size_t equals = option.find('=');
            if (equals != std::string::npos) {
                inlineValue = option.substr(equals + 1);
                option.resize(equals);
            }
        }
        const auto value = [&](std::optional<std::string>& into) -> bool {
            if (into) return false;  // given twice
            if (inlineValue) {
                into = *inlineValue;
            } else {
                if (i + 1 >= arguments.size()) return false;
                // Moving i on uses up the next argument, so the loop does not read it as an
                // option. It is taken whatever it looks like, which lets "--output -" work.
                into = arguments[++i];
            }
            return true;
        };
        // Returns before the combination is checked, so help is given even beside options that
        // clash. An error earlier in the walk still comes first.
        if (option == "--help" || option == "-h") {
            if (inlineValue) return Refused("--help takes no value");
            line.action = CommandLineAction::ShowHelp;
            return parsed;
        } else if (option == "--version") {
            if (inlineValue) return Refused("--version takes no value");
            line.action = CommandLineAction::ShowVersion;
            return parsed;
        } else if (option == "--whole-screen") {
            if (inlineValue) return Refused("--whole-screen takes no value");
            wholeScreen = true;
        } else if (option == "--select") {
            if (inlineValue) return Refused("--select takes no value");
            select = true;
        } else if (option == "--pointer") {
            if (inlineValue) return Refused("--pointer takes no value");
            line.includePointer = true;
        } else if (option == "--active-window" || option == "--no-frame" || option == "--no-stamp") {
            if (inlineValue) return Refused(option + " takes no value");
            (option == "--active-window" ? activeWindow : option == "--no-frame" ? noFrame : noStamp) = true;
        } else if (option == "--window") {
            if (!value(windowText)) return Refused("--window needs one window id, e.g. 0x1a00003");
        } else if (option == "--format") {
            if (!value(formatText)) return Refused("--format needs one of png, jpg, bmp");
        } else if (option == "--area") {
            if (!value(areaText)) return Refused("--area needs one geometry, WxH+X+Y");
        } else if (option == "--output" || option == "-o") {
            if (!value(output)) return Refused("--output needs one file name");
        } else if (option == "--delay") {
            if (!value(delayText)) return Refused("--delay needs one number of seconds");
        } else {
            // Quotes the argument as it was typed, since option may have lost its "=value" part.
            return Refused("unknown option '" + arguments[i] + "' (try --help)");
        }
    }

    // An option given with an empty value still counts here; its parser refuses the empty text
    // later.
    const int kinds = int(wholeScreen) + int(bool(areaText)) + int(select) + int(activeWindow) + int(bool(windowText));
    // With no option at all the default action stays. An option added to the walk must be tested
    // here too, or giving it alone would be silently ignored.
    if (kinds == 0 && !output && !delayText && !line.includePointer && !noFrame && !noStamp && !formatText) return parsed;  // the window
    if (kinds > 1) return Refused("choose one of --whole-screen, --area, --select, --active-window and --window");
    if (kinds == 0)
        return Refused("--output and the other grab options need --whole-screen, --area, --select,"
                       " --active-window or --window");
    // Past this check there is exactly one kind of grab and a non-empty output.
    if (!output || output->empty()) return Refused("a grab needs --output FILE (or --output - for standard output)");
    if (noFrame && !activeWindow && !windowText) return Refused("--no-frame is for --active-window and --window");
    if (windowText && !ParseWindowId(*windowText, line.window))
        return Refused("malformed window id '" + *windowText + "' (want a number, decimal or 0x hexadecimal)");
    if (formatText) {
        // Without --format, line.format keeps its default.
        if (*output != kStandardOutput) return Refused("--format is for --output -; a file's ending names its format");
        if (*formatText != "png" && *formatText != "jpg" && *formatText != "bmp")
            return Refused("unknown format '" + *formatText + "' (want png, jpg or bmp)");
        line.format = *formatText;
    }
    line.windowFrame = !noFrame;
    line.stamp = !noStamp;
    if (areaText && !ParseAreaGeometry(*areaText, line.area))
        return Refused("malformed geometry '" + *areaText + "' (want WxH+X+Y, e.g. 640x480+10+20)");
    if (delayText) {
        const std::optional<double> seconds = ParseSeconds(*delayText);
        if (!seconds) return Refused("malformed delay '" + *delayText + "' (want seconds, e.g. 2 or 0.5)");
        line.delaySeconds = *seconds;
    }
    // Just one kind is set by now, so the last branch can only mean --window.
    line.action = wholeScreen     ? CommandLineAction::GrabWholeScreen
                  : areaText      ? CommandLineAction::GrabArea
                  : select        ? CommandLineAction::GrabDraggedArea
                  : activeWindow  ? CommandLineAction::GrabActiveWindow
                                  : CommandLineAction::GrabWindow;
    line.output = *output;
    return parsed;
}

// Nothing ties this text to ParseCommandLine: a change to the options or their rules there has to
// be repeated here.
std::string HelpText(const std::string& program) {
    return "Usage: " + program + " [OPTION]...\n"
           "Grab the screen or an area of it. Without options, opens the Tarnvel window.\n"
           "\n"
           "  --whole-screen         grab the whole screen\n"
           "  --area WxH+X+Y         grab the area W by H pixels at X, Y (X geometry:\n"
           "                         -X and -Y count from the right and bottom edges)\n"
           "  --select               drag over the area to grab (Escape cancels)\n"
           "  --active-window        grab the active window, with its frame\n"
           "  --window ID            grab the window of that X id (decimal or 0x hex),\n"
           "                         with its frame\n"
           "  --no-frame             only the window's own area, without the frame\n"
           "  --output FILE          write the grab to FILE: .png, .jpg or .jpeg, .bmp;\n"
           "                         - writes it to standard output\n"
           "  --format png|jpg|bmp   the format for standard output (png unless given)\n"
           "  --no-stamp             the screen's pixels only, without the watermark\n"
           "  --delay SECONDS        wait that long before the grab (after the drag)\n"
           "  --pointer              draw the pointer into the grab\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "\n"
           "Exit status: 0 the file was written, 1 the grab or the file failed\n"
           "(or the drag was cancelled), 2 the options were wrong. Every grab\n"
           "carries the watermark unless --no-stamp is given.\n";
}

// Ends with a line break, as the help does, so it can be written out as it is.
std::string VersionText() { return std::string("Tarnvel ") + TARNVEL_VERSION_TEXT + "\n"; }

}  // namespace tarnvel
