#pragma once
// The running program's file name, as error sources name it.

#include <string>

namespace kernel {

// The executable's file name without its folder and extension ("tarnvel").
std::string ProgramName();

}  // namespace kernel
