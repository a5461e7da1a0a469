/*
 * Builds the errors a grab can raise and shows them. Each builder borrows the number of a standard
 * runtime error but replaces its sentence, and most add a cause. ShowGrabFailure later splits any
 * exception back into those two parts for the message box.
 */
#include "capture/grab_failure.h"

#include "display/display.h"
#include "runtime/message_box.h"

namespace tarnvel {

const char kCouldNotGrab[] = "The screen could not be grabbed.";

platform::RuntimeError ScreenRefused(const std::string& reason) {
    return platform::RuntimeError::Telling(platform::RuntimeError::PermissionDenied().Number(),
                                           display::kScreenRefusedMessage)
        .WithCause(reason);
}

// The size goes into the cause, so a 3840 by 2160 grab reads "3840 x 2160 pixels".
platform::RuntimeError NoMemoryForGrab(int32_t width, int32_t height) {
    return platform::RuntimeError::Telling(platform::RuntimeError::OutOfMemory().Number(), kCouldNotGrab)
        .WithCause("There is not enough memory for a picture of " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels.");
}

// Carries no cause, so the message box shows the sentence alone.
platform::RuntimeError ScreenNotRead() {
    return platform::RuntimeError::Telling(platform::RuntimeError::PathFileAccessError().Number(),
                                           "The screen could not be read.");
}

platform::RuntimeError NothingToGrab() {
    return platform::RuntimeError::Telling(platform::RuntimeError::InvalidProcedureCall().Number(),
                                           "There is nothing to grab.")
        .WithCause("The area holds no whole pixel.");
}

void ShowGrabFailure(const std::exception& failure) {
    // kCouldNotGrab is the fallback sentence for exceptions that bring none.
    const platform::FailureText told = platform::TellFailure(failure, kCouldNotGrab);
    std::string text = told.sentence;
    // The blank line is added only with a cause, so a lone sentence has no empty space under it.
    if (!told.cause.empty()) text += "\n\n" + told.cause;
    runtime::MsgBox(text, runtime::MsgExclamation);
}

}  // namespace tarnvel
