#pragma once
// The grab the command line asks for, straight to a file: the same grab and
// watermark as the window's, without any window.

#include <string>

#include "commandline/command_line.h"

namespace tarnvel {

// Checks what can be checked before the grab (the file's ending, its folder;
// for standard output, that it is open: asked before anything else is opened).
// Empty when the grab may go ahead; else one line, with the status in status.
std::string CheckOutput(const std::string& output, int& status);

// Waits the delay, grabs, writes the file. Needs the WindowlessApplication.
// Returns the exit status; on failure error holds one line (what failed and
// why) and nothing is left behind.
int GrabToFile(const CommandLine& commandLine, std::string& error);

}  // namespace tarnvel
