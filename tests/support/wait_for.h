#pragma once
// Waiting for a state another process shows (a window mapped, a file
// written, a property set) where it sends no notice the test could block on:
// the condition is asked again every pollMs until it holds or timeoutMs have
// passed, and once more at the end, so a slow last step still counts. The
// poll is how the wait sees the event, never what the test waits for.

#include <chrono>
#include <thread>

namespace testsupport {

template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000, int pollMs = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));  // the poll's interval, see above
    }
    return condition();
}

}  // namespace testsupport
