#pragma once
// The print commands' failure trap and their one message.

#include <functional>
#include <string>

#include "runtime/picture_box.h"

namespace tarnvel {

// Runs a step; a failure in it abandons the rest of the step and is noted
// instead of ending the command. True when a failure was noted; its cause,
// in plain words, goes to cause when one is known.
bool FailureNotedIn(const std::function<void()>& step, std::string* cause = nullptr);

// "Failed print": the printer may be out of paper or missing; the cause, when
// known, on a line of its own.
void ShowFailedPrint(const std::string& cause = {});

// No grab yet, or cleared: there is nothing a page could show.
bool NothingToPrint(const runtime::PictureBox& pictureView);
void ShowNothingToPrint();

}  // namespace tarnvel
