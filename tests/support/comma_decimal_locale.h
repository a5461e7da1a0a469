#pragma once
// German as a user's desktop sets it (de_DE.UTF-8): a comma before the
// fraction, so "%f" writes one and a half as "1,500000" and strtod stops at
// a point. Built with localedef into a folder of its own, so that no test
// hangs on which locales the machine happens to have.

#include <string>
#include <vector>

namespace testsupport {

class CommaDecimalLocale {
public:
    // Builds the locale; Made() tells whether it worked, Failure() why not.
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Made() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    static constexpr char kName[] = "de_DE.UTF-8";
    // Where the locale lies, for LOCPATH.
    const std::string& Folder() const { return folder_; }
    // The settings a program is started with to run in it ("LC_ALL=…", "LOCPATH=…").
    std::vector<std::string> Environment() const;

private:
    std::string folder_;
    std::string failure_;
};

// While it lives, this process's C locale is the comma one, as the toolkit
// sets it from LC_ALL when it starts; the locale before comes back after.
class ProcessInLocale {
public:
    explicit ProcessInLocale(const CommaDecimalLocale& locale);
    ~ProcessInLocale();
    ProcessInLocale(const ProcessInLocale&) = delete;
    ProcessInLocale& operator=(const ProcessInLocale&) = delete;

    // The locale took, and the C library now writes a comma before a fraction.
    bool WritesDecimalComma() const { return writesComma_; }

private:
    std::string before_;
    std::string locpathBefore_;
    bool hadLocpath_ = false;
    bool writesComma_ = false;
};

}  // namespace testsupport
