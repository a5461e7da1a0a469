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
    const std::size_t start = at;
    int64_t number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        if (number > std::numeric_limits<int32_t>::max()) return false;
        ++at;
    }
    value = static_cast<int32_t>(number);
    return at > start;
}

bool ParseOffset(const std::string& text, std::size_t& at, int32_t& value, bool& fromFarEdge) {
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
    fromFarEdge = text[at] == '-';
    ++at;
    return ParseCount(text, at, value);
}

std::optional<double> ParseSeconds(const std::string& text) {
    if (text.empty() || text.front() == '-' || text.front() == '+' || text.front() == ' ') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 ||
        value > kLongestDelaySeconds)
        return std::nullopt;
    // Only plain decimals: no hexadecimal or exponent spellings.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
    return value;
}

ParsedCommandLine Refused(std::string message) {
    ParsedCommandLine parsed;
    parsed.error = std::move(message);
    return parsed;
}

}  // namespace

bool ParseAreaGeometry(const std::string& text, AreaGeometry& area) {
    AreaGeometry parsed;
    std::size_t at = 0;
    if (!ParseCount(text, at, parsed.width)) return false;
    if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
    ++at;
    if (!ParseCount(text, at, parsed.height)) return false;
    if (parsed.width <= 0 || parsed.height <= 0) return false;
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
    std::optional<std::string> areaText;
    std::optional<std::string> output;
    std::optional<std::string> delayText;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> inlineValue;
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
                into = arguments[++i];
            }
            return true;
        };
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
        } else if (option == "--area") {
            if (!value(areaText)) return Refused("--area needs one geometry, WxH+X+Y");
        } else if (option == "--output" || option == "-o") {
            if (!value(output)) return Refused("--output needs one file name");
        } else if (option == "--delay") {
            if (!value(delayText)) return Refused("--delay needs one number of seconds");
        } else {
            return Refused("unknown option '" + arguments[i] + "' (try --help)");
        }
    }

    if (!wholeScreen && !areaText && !select && !output && !delayText && !line.includePointer) return parsed;
    if (int(wholeScreen) + int(bool(areaText)) + int(select) > 1)
        return Refused("choose one of --whole-screen, --area and --select");
    if (!wholeScreen && !areaText && !select)
        return Refused("--output, --delay and --pointer need --whole-screen, --area or --select");
    if (!output || output->empty()) return Refused("a grab needs --output FILE");
    if (areaText && !ParseAreaGeometry(*areaText, line.area))
        return Refused("malformed geometry '" + *areaText + "' (want WxH+X+Y, e.g. 640x480+10+20)");
    if (delayText) {
        const std::optional<double> seconds = ParseSeconds(*delayText);
        if (!seconds) return Refused("malformed delay '" + *delayText + "' (want seconds, e.g. 2 or 0.5)");
        line.delaySeconds = *seconds;
    }
    line.action = wholeScreen ? CommandLineAction::GrabWholeScreen
                  : select    ? CommandLineAction::GrabDraggedArea
                              : CommandLineAction::GrabArea;
    line.output = *output;
    return parsed;
}

std::string HelpText(const std::string& program) {
    return "Usage: " + program + " [OPTION]...\n"
           "Grab the screen or an area of it. Without options, opens the Tarnvel window.\n"
           "\n"
           "  --whole-screen         grab the whole screen\n"
           "  --area WxH+X+Y         grab the area W by H pixels at X, Y (X geometry:\n"
           "                         -X and -Y count from the right and bottom edges)\n"
           "  --select               drag over the area to grab (Escape cancels)\n"
           "  --output FILE          write the grab to FILE: .png, .jpg or .jpeg, .bmp\n"
           "  --delay SECONDS        wait that long before the grab (after the drag)\n"
           "  --pointer              draw the pointer into the grab\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "\n"
           "Exit status: 0 the file was written, 1 the grab or the file failed\n"
           "(or the drag was cancelled), 2 the options were wrong. Every grab\n"
           "carries the watermark.\n";
}

std::string VersionText() { return std::string("Tarnvel ") + TARNVEL_VERSION_TEXT + "\n"; }

}  // namespace tarnvel
