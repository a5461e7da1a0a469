/*
 * Runs printing steps so that a standard exception becomes a flag and, where known, a cause in
 * words, and shows the messages for a failed or an empty print.
 */
#include "print/print_failure.h"

#include <exception>
#include <new>

#include "numbers/runtime_error.h"
#include "runtime/message_box.h"

namespace tarnvel {

bool FailureNotedIn(const std::function<void()>& step, std::string* cause) {
    try {
        step();
    } catch (const platform::RuntimeError& error) {
        // Only an empty string is filled, so when several steps share one, the first cause stays.
        if (cause && cause->empty()) *cause = error.Cause();
        return true;
    } catch (const std::bad_alloc&) {
        if (cause && cause->empty()) *cause = "There is not enough memory.";
        return true;
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

void ShowFailedPrint(const std::string& cause) {
    std::string text =
        "An unexpected error occurred. The printer may be out of paper or the default printer may not be available";
    if (!cause.empty()) text += "\n" + cause;
    runtime::MsgBox(text, runtime::MsgOkOnly | runtime::MsgExclamation, "Failed print");
}

bool NothingToPrint(const runtime::PictureBox& pictureView) {
    // Without a picture, a view of 1 by 200 pixels still counts as printable: both sides must be
    // at most 1.
    return !pictureView.Picture() && pictureView.ClientWidthPixels() <= 1 && pictureView.ClientHeightPixels() <= 1;
}

void ShowNothingToPrint() { runtime::MsgBox("There is no picture to print yet.", runtime::MsgExclamation); }

}  // namespace tarnvel
