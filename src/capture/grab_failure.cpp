#include "capture/grab_failure.h"

#include "display/display.h"
#include "runtime/message_box.h"

namespace tarnvel {

namespace {

constexpr char kSource[] = "Tarnvel";

}  // namespace

platform::RuntimeError ScreenRefused(const std::string& reason) {
    return platform::RuntimeError(platform::RuntimeError::PermissionDenied().Number(), kSource,
                                  display::kScreenRefusedMessage)
        .WithCause(reason);
}

platform::RuntimeError NoMemoryForGrab(int32_t width, int32_t height) {
    return platform::RuntimeError(platform::RuntimeError::OutOfMemory().Number(), kSource,
                                  "The screen could not be grabbed.")
        .WithCause("There is not enough memory for a picture of " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels.");
}

platform::RuntimeError ScreenNotRead() {
    return platform::RuntimeError(platform::RuntimeError::PathFileAccessError().Number(), kSource,
                                  "The screen could not be read.");
}

platform::RuntimeError NothingToGrab() {
    return platform::RuntimeError(platform::RuntimeError::InvalidProcedureCall().Number(), kSource,
                                  "There is nothing to grab.")
        .WithCause("The area holds no whole pixel.");
}

void ShowGrabFailure(const platform::RuntimeError& failure) {
    std::string text = failure.Description();
    if (!failure.Cause().empty()) text += "\n\n" + failure.Cause();
    runtime::MsgBox(text, runtime::MsgExclamation);
}

}  // namespace tarnvel
