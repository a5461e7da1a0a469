#pragma once
// The outside programs a test starts: found on PATH, and ended with the test.

#include <sys/types.h>

#include <string>

namespace testsupport {

// The program's path: the name itself when it holds a slash, else the first
// match on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// Ends a child of this process and reaps it: asked with SIGTERM first,
// killed if it has not gone within two seconds.
void StopChild(pid_t pid);

}  // namespace testsupport
