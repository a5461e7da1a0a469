/*
 * Launches a program through runtime::Shell and turns a platform::RuntimeError from it into the
 * caller's message and false; other exceptions pass through.
 */
#include "shell/start_program.h"

#include "numbers/runtime_error.h"
#include "runtime/message_box.h"
#include "runtime/shell.h"

namespace tarnvel {

bool StartProgram(const std::vector<std::string>& argv, const std::string& failureMessage) {
    try {
        runtime::Shell(argv, runtime::WindowMinimizedFocus);
        return true;
    } catch (const platform::RuntimeError&) {
        runtime::MsgBox(failureMessage, runtime::MsgExclamation);
        return false;
    }
}

}  // namespace tarnvel
