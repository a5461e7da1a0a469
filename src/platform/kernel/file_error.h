#pragma once
// The runtime's error for a failed file operation, from the system's error
// number, with its cause in plain words.

#include "numbers/runtime_error.h"

namespace kernel {

platform::RuntimeError FileError(int systemError);

}  // namespace kernel
