#pragma once
// The JPEG writer: the pixels of a DIB section to a JPEG file at a quality.

#include <cstdint>
#include <string>

#include "save/dib_section.h"

namespace tarnvel {

// True when the file was written. Every failure raises platform::RuntimeError:
// 26001 from "<program>.mIntelJPEGLibrary" for the library's own, the
// runtime's error for a file that cannot be replaced.
bool SaveJpeg(DibSection& section, std::string fileName, int32_t quality);

}  // namespace tarnvel
