#pragma once
// Desktops with a compositing manager, as users run them: openbox or fluxbox
// under picom (fading windows in and out, with or without shadows), xfwm4
// with its own compositor on (on a session bus of the test's own, which its
// settings service needs), and openbox without one for comparison. Each on a
// private Xvfb with the known picture on the root window; every program the
// desktop starts is the test's own, ended with it. While it lives, DISPLAY
// names it.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "outside_programs.h"
#include "support/xvfb_server.h"

namespace e2etest {

struct CompositingChoice {
    std::string name;  // also the test's name
    enum class Manager { Openbox, Fluxbox, Xfwm4 } manager;
    std::vector<std::string> picom;  // picom's options; none: no picom
};
inline std::ostream& operator<<(std::ostream& out, const CompositingChoice& choice) { return out << choice.name; }

class CompositingDesktop {
public:
    CompositingDesktop(const CompositingChoice& choice, int32_t width, int32_t height,
                       const std::string& scratchFolder);
    ~CompositingDesktop();
    CompositingDesktop(const CompositingDesktop&) = delete;
    CompositingDesktop& operator=(const CompositingDesktop&) = delete;

    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

private:
    bool StartWindowManager(const CompositingChoice& choice, const std::string& home);

    std::optional<std::string> previousDisplay_;
    std::unique_ptr<testsupport::XvfbServer> server_;
    std::unique_ptr<BackgroundProgram> bus_;
    std::unique_ptr<BackgroundProgram> windowManager_;
    std::unique_ptr<BackgroundProgram> compositor_;
    std::string failure_;
};

}  // namespace e2etest
