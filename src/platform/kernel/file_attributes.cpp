/*
 * Changes a file's permission bits with chmod, from an attribute word or from a remembered record.
 */
#include <sys/stat.h>

#include "kernel/kernel.h"

namespace kernel {

bool SetFileAttributesA(const std::string& path, uint32_t attributes) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    mode_t mode = status.st_mode & 07777;
    // Mode 0664 made read-only becomes 0444, and clearing the flag then gives 0644: only the
    // record overload brings group write back.
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    return chmod(path.c_str(), mode) == 0;
}

bool SetFileAttributesA(const std::string& path, const WIN32_FIND_DATAA& remembered) {
    return chmod(path.c_str(), static_cast<mode_t>(remembered.permissionBits & 07777)) == 0;
}

}  // namespace kernel
