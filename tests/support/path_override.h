// Sets PATH for one test and puts the old one back when it ends, so tests can
// choose which helper programs the code under test finds.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

class PathOverride {
public:
    explicit PathOverride(const std::string& value) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", old_.c_str(), 1); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    std::string old_;
};

}  // namespace testsupport
