/*
 * Writes the bytes through a ReplacementFile and commits it last, reporting a failed create apart
 * from a failed write or commit.
 */
#include "ijl/jpeg_file.h"

#include "kernel/replacement_file.h"

namespace ijl::detail {

IJLERR WriteWholeFile(const char* path, const uint8_t* bytes, std::size_t size) {
    kernel::ReplacementFile file(path);
    if (!file.Create()) return IJL_FILE_OPEN_ERROR;
    if (!file.Write(bytes, size) || !file.Commit()) return IJL_FILE_WRITE_ERROR;
    return IJL_OK;
}

}  // namespace ijl::detail
