#pragma once
// The print commands' failure trap and their one message.

#include <functional>

namespace tarnvel {

// Runs a step; a failure in it abandons the rest of the step and is noted
// instead of ending the command. True when a failure was noted.
bool FailureNotedIn(const std::function<void()>& step);

// "Failed print": the printer may be out of paper or missing.
void ShowFailedPrint();

}  // namespace tarnvel
