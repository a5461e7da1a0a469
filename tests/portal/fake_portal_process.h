#pragma once
// The stand-in portal (fake_portal.cpp) as a test starts it on the private
// bus: up once it owns the portal's name, gone from the bus once stopped.
// Needs the toolkit's application object of the test program.

#include <filesystem>
#include <memory>
#include <string>

#include "outside_programs.h"

namespace portaltest {

class FakePortalProcess {
public:
    // script as fake_portal.cpp describes it.
    FakePortalProcess(const std::string& script, const std::filesystem::path& picture,
                      const std::filesystem::path& second, int delayMs, const std::filesystem::path& closedMarker);
    ~FakePortalProcess();
    FakePortalProcess(const FakePortalProcess&) = delete;
    FakePortalProcess& operator=(const FakePortalProcess&) = delete;

    bool Up() const { return up_; }
    // A round trip: what this process sent the portal before has been handled.
    bool Ping() const;
    // Lets one held request go on. Sent without waiting, as from a timer of
    // the GUI thread: it arrives only while that thread runs.
    static void Release();

private:
    std::unique_ptr<e2etest::BackgroundProgram> program_;
    bool up_ = false;
};

}  // namespace portaltest
