#pragma once
// Puts a finished JPEG in the place of the named file, whole, or leaves the
// old file (or no file) as it was.

#include <cstddef>
#include <cstdint>

#include "ijl/ijl.h"

namespace ijl::detail {

IJLERR WriteWholeFile(const char* path, const uint8_t* bytes, std::size_t size);

}  // namespace ijl::detail
