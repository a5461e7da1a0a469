#pragma once
// Starting a helper program (the manual, the web browser) without waiting
// for it. When it cannot be started the user is told what failed and the
// program goes on.

#include <string>
#include <vector>

namespace tarnvel {

// argv[0] is the program; returns true when it was started.
bool StartProgram(const std::vector<std::string>& argv, const std::string& failureMessage);

}  // namespace tarnvel
