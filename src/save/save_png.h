#pragma once
// The PNG writer: the pixels of a DIB section to a lossless PNG file.

#include <string>

#include "save/dib_section.h"

namespace tarnvel {

// True when the file was written. Every failure raises platform::RuntimeError
// (the runtime's file error when the file cannot be written or replaced), and
// leaves the old file, if any, as it was. An old file's attributes and times
// are kept, as the JPEG writer keeps them.
bool SavePng(DibSection& section, const std::string& fileName);

}  // namespace tarnvel
