#pragma once
// A timer: OnTimer runs on the event loop every Interval milliseconds while
// it is enabled. Destroying it stops it.

#include <cstdint>
#include <functional>
#include <memory>

namespace runtime {

class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int32_t Interval() const;
    void SetInterval(int32_t milliseconds);  // from the next start
    bool Enabled() const;
    void SetEnabled(bool on);                // on: the first tick one interval from now

    std::function<void()> OnTimer;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace runtime
