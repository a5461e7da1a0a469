#pragma once
// Writes a finished JPEG to its file and flushes it to disk, or leaves no
// partial output behind.

#include <cstddef>
#include <cstdint>

#include "ijl/ijl.h"

namespace ijl::detail {

IJLERR WriteWholeFile(const char* path, const uint8_t* bytes, std::size_t size);

}  // namespace ijl::detail
