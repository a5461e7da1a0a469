#include "print/print_failure.h"

#include <exception>

#include "runtime/message_box.h"

namespace tarnvel {

bool FailureNotedIn(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {  // platform::RuntimeError, and running out of memory
        return true;
    }
    return false;
}

void ShowFailedPrint() {
    runtime::MsgBox(
        "An unexpected error ocurred. The printer may be out of paper or the default printer may not be available",
        runtime::MsgOkOnly | runtime::MsgInformation, "Failed print");
}

}  // namespace tarnvel
