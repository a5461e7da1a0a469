#pragma once
// Starting another program: an argument list, never a shell command line.

#include <cstdint>
#include <string>
#include <vector>

namespace runtime {

constexpr int WindowHide = 0;
constexpr int WindowNormalFocus = 1;
constexpr int WindowMinimizedFocus = 2;

// Starts program argv[0] with arguments argv[1…] as a separate process and
// does not wait for it; returns its process id. argv[0] without a '/' is
// looked up on PATH. windowStyle is passed on as a hint only. Raises
// platform::RuntimeError::FileNotFound() (53) when the program does not exist,
// is not an executable file, or cannot be started; InvalidProcedureCall() (5)
// for an empty argv.
int64_t Shell(const std::vector<std::string>& argv, int windowStyle = WindowMinimizedFocus);

}  // namespace runtime
