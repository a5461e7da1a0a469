// What the command line's words mean: the actions, the X geometry, the delay,
// and the one-line refusals of everything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandline/command_line.h"

namespace tarnvel {
namespace {

using Arguments = std::vector<std::string>;

// Each row is parsed on its own, and all five results are compared, the ones the row leaves at
// their defaults included. An empty error is the mark of an accepted line, so it is checked along
// with the values.
TEST(CommandLineTest, ActionsAndTheirValues) {
    struct Case {
        Arguments arguments;
        CommandLineAction action;
        std::string output;
        double delay;
        // The default lets rows without --pointer leave out the last value: the row ending in
        // "d.png", 0 therefore expects includePointer to be false.
        bool pointer = false;
    };
    // The rows mix both ways of giving a value, "--output a.png" and "--output=b.jpg", and put
    // options before and after the action, since the order of words must not matter. The b.jpg row
    // names its output first and still has to give GrabWholeScreen with a delay of 2.5.
    const Case cases[] = {
        {{}, CommandLineAction::ShowWindow, "", 0},
        {{"--help"}, CommandLineAction::ShowHelp, "", 0},
        {{"-h"}, CommandLineAction::ShowHelp, "", 0},
        {{"--version"}, CommandLineAction::ShowVersion, "", 0},
        // help wins over what follows, even words it would refuse
        {{"--help", "--bogus"}, CommandLineAction::ShowHelp, "", 0},
        {{"--whole-screen", "--output", "a.png"}, CommandLineAction::GrabWholeScreen, "a.png", 0},
        {{"--output=b.jpg", "--whole-screen", "--delay", "2.5"}, CommandLineAction::GrabWholeScreen, "b.jpg", 2.5},
        {{"--area", "10x20+3+4", "-o", "c.bmp", "--delay=0"}, CommandLineAction::GrabArea, "c.bmp", 0},
        // a name that looks like an option is still a name after --output
        {{"--whole-screen", "--output", "--odd.png"}, CommandLineAction::GrabWholeScreen, "--odd.png", 0},
        {{"--select", "--output", "d.png"}, CommandLineAction::GrabDraggedArea, "d.png", 0},
        {{"--pointer", "--select", "-o", "e.png", "--delay", "1"}, CommandLineAction::GrabDraggedArea, "e.png", 1, true},
        {{"--whole-screen", "--pointer", "--output", "f.png"}, CommandLineAction::GrabWholeScreen, "f.png", 0, true},
        {{"--area", "5x5", "--output", "g.png", "--pointer"}, CommandLineAction::GrabArea, "g.png", 0, true},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.commandLine.action, c.action);
        EXPECT_EQ(parsed.commandLine.output, c.output);
        EXPECT_DOUBLE_EQ(parsed.commandLine.delaySeconds, c.delay);
        EXPECT_EQ(parsed.commandLine.includePointer, c.pointer);
    }
}

// Pins that a refusal is reported and fits on one line, but not its wording, so messages can be
// reworded without touching this test. What the parsed command line holds after a refusal is left
// open.
TEST(CommandLineTest, RefusesWhatMakesNoSenseInOneLine) {
    // A row with a second fault would go on passing after the rule it was meant for had broken, so
    // keep new rows valid in every other respect. The delays "1e3" and "0x10" are texts that
    // strtod would read as 1000 and 16; here they must be refused. The width 99999999999 does not
    // fit in 32 bits and must be refused rather than cut down to some smaller number.
    const Arguments cases[] = {
        {"--bogus"},
        {"file.png"},
        {"--whole-screen"},                                        // no output
        {"--output", "a.png"},                                     // no grab
        {"--delay", "1"},                                          // no grab
        {"--whole-screen", "--area", "1x1+0+0", "--output", "a.png"},
        {"--whole-screen", "--output"},                            // value missing
        {"--whole-screen", "--output", "a.png", "--output", "b.png"},
        {"--area", "10x10+1", "--output", "a.png"},
        {"--area", "0x10+1+1", "--output", "a.png"},
        {"--area", "10x10+1+1+", "--output", "a.png"},
        {"--area", "99999999999x10", "--output", "a.png"},
        {"--whole-screen", "--output", "a.png", "--delay", "-1"},
        {"--whole-screen", "--output", "a.png", "--delay", "soon"},
        {"--whole-screen", "--output", "a.png", "--delay", "1e3"},
        {"--whole-screen", "--output", "a.png", "--delay", "0x10"},
        {"--whole-screen", "--output", "a.png", "--delay", "100000"},
        {"--whole-screen=yes", "--output", "a.png"},
        {"--version=2"},
        {"--select", "--whole-screen", "--output", "a.png"},       // two grabs
        {"--select", "--area", "1x1+0+0", "--output", "a.png"},
        {"--select"},                                              // no output
        {"--pointer", "--output", "a.png"},                        // no grab
        {"--pointer"},
        {"--select=yes", "--output", "a.png"},
        {"--whole-screen", "--pointer=1", "--output", "a.png"},
    };
    for (const Arguments& arguments : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        // Many rows begin with the same word, so the whole line is joined for the failure message.
        std::string shown;
        for (const std::string& word : arguments) shown += word + " ";
        EXPECT_NE(parsed.error, "") << shown;
        // A line break at the very end fails too, so the message has to come back without one.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << shown;
    }
}

// Covers the defaults as well as the options: frame and stamp are true until --no-frame or
// --no-stamp turns them off, and format stays empty unless --format is given, even when the output
// is "-".
TEST(CommandLineTest, WindowGrabsStampAndStandardOutput) {
    struct Case {
        Arguments arguments;
        CommandLineAction action;
        // 0 is expected wherever the line gives no window number. It cannot be mistaken for a
        // given one, because "--window 0" is refused in the next test.
        uint32_t window;
        bool frame;
        bool stamp;
        std::string output;
        std::string format;
    };
    // Window numbers are read as decimal or, after 0x or 0X, as hexadecimal: 4194307 is 0x400003,
    // and 0x40000A is 4194314. The row with 0Xffffffff is the largest 32-bit value, 4294967295,
    // which a signed 32-bit reading would lose.
    const Case cases[] = {
        {{"--active-window", "-o", "a.png"}, CommandLineAction::GrabActiveWindow, 0, true, true, "a.png", ""},
        {{"--active-window", "--no-frame", "--no-stamp", "-o", "-"}, CommandLineAction::GrabActiveWindow, 0, false, false,
         "-", ""},
        {{"--window", "4194307", "-o", "w.bmp"}, CommandLineAction::GrabWindow, 4194307, true, true, "w.bmp", ""},
        {{"--window=0x40000A", "--no-frame", "-o", "w.png"}, CommandLineAction::GrabWindow, 0x40000A, false, true,
         "w.png", ""},
        {{"--window", "0Xffffffff", "-o", "w.png"}, CommandLineAction::GrabWindow, 0xffffffff, true, true, "w.png", ""},
        {{"--whole-screen", "--no-stamp", "--output", "-", "--format", "jpg"}, CommandLineAction::GrabWholeScreen, 0,
         true, false, "-", "jpg"},
        {{"--area", "5x5", "--output=-", "--format=bmp"}, CommandLineAction::GrabArea, 0, true, true, "-", "bmp"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        // The second word is read without a check, so every row of this table needs at least two.
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.commandLine.action, c.action);
        EXPECT_EQ(parsed.commandLine.window, c.window);
        EXPECT_EQ(parsed.commandLine.windowFrame, c.frame);
        EXPECT_EQ(parsed.commandLine.stamp, c.stamp);
        EXPECT_EQ(parsed.commandLine.output, c.output);
        EXPECT_EQ(parsed.commandLine.format, c.format);
    }
}

// The counterpart of the test above: numbers, pairs of options and formats that lie just outside
// what it accepts.
TEST(CommandLineTest, RefusesWrongWindowOptions) {
    // 0x100000000 and 4294967296 are the same number, one more than the largest accepted above;
    // cut to 32 bits it would become 0. Capitals are allowed in the 0X prefix but not in a
    // format's name, so "PNG" is refused.
    const Arguments cases[] = {
        {"--window", "0", "-o", "a.png"},                     // no window
        {"--window", "0x", "-o", "a.png"},
        {"--window", "-5", "-o", "a.png"},
        {"--window", "12ab", "-o", "a.png"},                  // hexadecimal digits need 0x
        {"--window", "0x1g", "-o", "a.png"},
        {"--window", "0x100000000", "-o", "a.png"},           // beyond 32 bits
        {"--window", "4294967296", "-o", "a.png"},
        {"--window", "1", "--window", "2", "-o", "a.png"},
        {"--window", "1", "--active-window", "-o", "a.png"},
        {"--active-window", "--whole-screen", "-o", "a.png"},
        {"--active-window"},                                  // no output
        {"--no-frame", "--whole-screen", "-o", "a.png"},      // a frame only windows have
        {"--no-stamp"},                                       // no grab
        {"--active-window=yes", "-o", "a.png"},
        {"--whole-screen", "-o", "a.png", "--format", "png"}, // a file's ending names its format
        {"--whole-screen", "-o", "-", "--format", "gif"},
        {"--whole-screen", "-o", "-", "--format", "PNG"},
        {"--whole-screen", "-o", "-", "--format"},
    };
    for (const Arguments& arguments : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        std::string shown;
        for (const std::string& word : arguments) shown += word + " ";
        EXPECT_NE(parsed.error, "") << shown;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << shown;
    }
}

// Calls the geometry parser directly, so its results are seen without the rules about grabs and
// outputs.
TEST(CommandLineTest, ReadsXGeometry) {
    struct Case {
        std::string text;
        AreaGeometry area;
    };
    // A minus sign sets a flag and leaves the offset itself positive: "100x50+5-7" gives x 5 from
    // the left and y 7 from the bottom, not -7. Only the flags tell "-0-0", the bottom right
    // corner, from "+0+0", the top left one. Without offsets, as in "30x40", the area starts at
    // the top left.
    const Case cases[] = {
        {"640x480+10+20", {640, 480, 10, 20, false, false}},
        {"1X1+0+0", {1, 1, 0, 0, false, false}},
        {"100x50-0-0", {100, 50, 0, 0, true, true}},
        {"100x50+5-7", {100, 50, 5, 7, false, true}},
        {"30x40", {30, 40, 0, 0, false, false}},
    };
    for (const Case& c : cases) {
        AreaGeometry area;
        // The fields mean nothing after a failed parse, so the test ends here at the first good
        // text that is refused, and the bad texts below are then not tried.
        ASSERT_TRUE(ParseAreaGeometry(c.text, area)) << c.text;
        EXPECT_EQ(area.width, c.area.width) << c.text;
        EXPECT_EQ(area.height, c.area.height) << c.text;
        EXPECT_EQ(area.x, c.area.x) << c.text;
        EXPECT_EQ(area.y, c.area.y) << c.text;
        EXPECT_EQ(area.xFromRight, c.area.xFromRight) << c.text;
        EXPECT_EQ(area.yFromBottom, c.area.yFromBottom) << c.text;
    }
    // The whole text has to match: a blank before or after it, a single offset sign with no
    // number, or a doubled plus spoils an otherwise good size. Only the return value is checked,
    // not what a refused text leaves in the area.
    for (const std::string bad : {"", "x", "10x", "x10", "10*10", "10x10+", "10x10++1+1", " 10x10", "-10x10",
                                  "10x10+1+1 ", "10x10+a+b"}) {
        AreaGeometry area;
        EXPECT_FALSE(ParseAreaGeometry(bad, area)) << "'" << bad << "'";
    }
}

// Searches the help for each option listed here. The list is kept by hand, so a new option is
// checked only once it is added.
TEST(CommandLineTest, HelpNamesEveryOption) {
    const std::string help = HelpText("tarnvel");
    for (const std::string option : {"--whole-screen", "--area", "--select", "--output", "--delay", "--pointer", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tarnvel
