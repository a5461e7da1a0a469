#include <unistd.h>

#include <cerrno>

#include "kernel/file_error.h"
#include "kernel/kernel.h"

namespace kernel {

void Kill(const std::string& path) {
    WIN32_FIND_DATAA found;
    FindHandle search = FindFirstFileA(path, &found);
    if (!search || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) throw platform::RuntimeError::FileNotFound();
    FindClose(search);
    // Root may unlink anything; a read-only file is refused all the same.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) throw platform::RuntimeError::PermissionDenied();
    if (unlink(path.c_str()) != 0) throw FileError(errno);
}

}  // namespace kernel
