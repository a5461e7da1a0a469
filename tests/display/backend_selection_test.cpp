// Which display backend the layer makes, from TARNVEL_DISPLAY and DISPLAY,
// and the one-line reason when it can make none.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <tuple>
#include <optional>
#include <string>

#include "display/display.h"
#include "display/test_desktop.h"

namespace {

// Sets environment variables for one test and puts them back afterwards.
class Environment {
public:
    // A null value unsets the variable, which differs from setting it to an empty string.
    void Set(const char* name, const char* value) {
        // Only the first call for a name saves the old value. The size test below sets
        // TARNVEL_TEST_DESKTOP to "320x200" and then to "640x480x8"; saving again would put
        // "320x200" back at the end.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied because the pointer from getenv may not outlive the setenv below.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    // Runs as well when a failed ASSERT leaves the test early, so no variable leaks into the next
    // one.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
        }
        // Comes after the variables are back, so that a backend chosen under this test's values is
        // not kept for later tests.
        display::ResetDisplayBackend();
    }

private:
    // The value before the first change, by name; nullopt means the variable was not set.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Null in one of the three variables means unset. errorContains is read only when expectedBackend
// is null, so the rows that expect a backend leave it null.
struct SelectionCase {
    const char* name;
    const char* tarnvelDisplay;
    const char* desktopSize;
    const char* display;
    const char* expectedBackend;  // null: none can be made
    const char* errorContains;
};

// GoogleTest finds this by its argument's type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class BackendSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(BackendSelection, PicksTheBackendOrSaysWhyNot) {
    const SelectionCase& c = GetParam();
    Environment environment;
    environment.Set("TARNVEL_DISPLAY", c.tarnvelDisplay);
    environment.Set("TARNVEL_TEST_DESKTOP", c.desktopSize);
    environment.Set("DISPLAY", c.display);
    // The choice lasts until a reset, so this has to follow the three variables and come before
    // Backend().
    display::ResetDisplayBackend();
    display::DisplayBackend* backend = display::Backend();
    if (c.expectedBackend) {
        ASSERT_TRUE(backend) << display::BackendError();
        EXPECT_EQ(backend->Name(), c.expectedBackend);
        EXPECT_EQ(display::BackendError(), "");
    } else {
        EXPECT_FALSE(backend);
        const std::string error = display::BackendError();
        EXPECT_NE(error.find(c.errorContains), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        // The calls then fail quietly.
        EXPECT_FALSE(display::GetDesktopWindow());
        EXPECT_FALSE(display::GetDC(display::HWND()));
        display::RECT rect;
        EXPECT_FALSE(display::GetWindowRect(display::HWND(1), &rect));
        EXPECT_EQ(display::GetWindowLongA(display::HWND(1), display::GWL_EXSTYLE), 0);
    }
}

// Nothing may listen on display :4091, as two rows need opening it to fail. In the
// DefaultIsX11WhenDisplayIsSet row, that name in the error is the proof that X11 was tried.
INSTANTIATE_TEST_SUITE_P(
    Environment, BackendSelection,
    ::testing::Values(
        SelectionCase{"TestDesktop", "test", nullptr, nullptr, "test", nullptr},
        SelectionCase{"TestDesktopWinsOverDisplay", "test", nullptr, ":4091", "test", nullptr},
        SelectionCase{"NoDisplayAtAll", nullptr, nullptr, nullptr, nullptr, "DISPLAY is not set"},
        SelectionCase{"EmptyDisplay", nullptr, nullptr, "", nullptr, "DISPLAY is not set"},
        SelectionCase{"UnknownChoice", "wayland", nullptr, ":0", nullptr, "TARNVEL_DISPLAY=wayland is not one of"},
        SelectionCase{"X11WithoutServer", "x11", nullptr, ":4091", nullptr, "cannot open the X display \":4091\""},
        SelectionCase{"DefaultIsX11WhenDisplayIsSet", nullptr, nullptr, ":4091", nullptr, ":4091"},
        SelectionCase{"BadDesktopSize", "test", "huge", nullptr, nullptr, "TARNVEL_TEST_DESKTOP=huge"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackendSelection, TheTestDesktopSizeAndDepthComeFromTheEnvironment) {
    Environment environment;
    environment.Set("TARNVEL_DISPLAY", "test");
    // The optional third number is the depth: "640x480x8" gives Indexed8, and "320x200" without
    // one gives Bgrx32.
    for (const auto& [size, width, height, format] :
         {std::tuple{"320x200", 320, 200, gdi::PixelFormat::Bgrx32},
          std::tuple{"640x480x8", 640, 480, gdi::PixelFormat::Indexed8}}) {
        environment.Set("TARNVEL_TEST_DESKTOP", size);
        display::ResetDisplayBackend();
        // No call to Backend() comes first, so this call has to bring the desktop about by itself.
        display::TestDesktop* desktop = display::CurrentTestDesktop();
        ASSERT_TRUE(desktop) << size;
        EXPECT_EQ(desktop->Width(), width);
        EXPECT_EQ(desktop->Height(), height);
        EXPECT_EQ(desktop->Format(), format);
    }
}

TEST(BackendSelection, AnInstalledBackendIsUsedUntilReplaced) {
    Environment environment;
    // The table above shows that this choice yields no backend, so any backend seen below can only
    // be the installed one.
    environment.Set("TARNVEL_DISPLAY", "wayland");
    display::TestDesktop* desktop = display::InstallTestDesktop(50, 40);
    EXPECT_EQ(display::Backend(), desktop);
    EXPECT_EQ(display::CurrentTestDesktop(), desktop);
    // The former backend is handed back to the caller, and holding it in previous keeps it for the
    // comparison with desktop.
    auto previous = display::SetDisplayBackend(nullptr);
    EXPECT_EQ(previous.get(), desktop);
    EXPECT_FALSE(display::Backend());
    EXPECT_FALSE(display::CurrentTestDesktop());
}

}  // namespace
