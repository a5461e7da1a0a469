#pragma once
// A private X server with a window manager for the runtime's tests on a real
// display: the forms are real X windows, input comes from xdotool.

#include <functional>
#include <string>
#include <vector>

namespace runtimex11 {

// The X display the tests run on (":N").
const std::string& Display();

// Runs xdotool with the arguments on the test display; true when it succeeded.
bool Xdotool(const std::vector<std::string>& arguments);

// Handles events until the condition holds or timeoutMs passes; returns the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace runtimex11
