#pragma once
// An Xvfb of the test's own. -displayfd lets the server itself take a free
// display number and tell it once it accepts clients, so servers started at
// the same moment by parallel runs never meet on one number and no probe is
// needed. -noreset keeps the server (its root picture, its monitors) as it is
// when the last client leaves: without it the server starts over then, and a
// client connecting at that moment is dropped.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class XvfbServer {
public:
    // "Xvfb <arguments…> -displayfd N -noreset"; the arguments name the screen ("-screen", "0", "WxHxD").
    explicit XvfbServer(const std::vector<std::string>& arguments);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return pid_ > 0 && !name_.empty(); }
    pid_t Pid() const { return pid_; }
    const std::string& Name() const { return name_; }  // ":N"
    const std::string& Failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

}  // namespace testsupport
