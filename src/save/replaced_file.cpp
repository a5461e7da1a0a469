/*
 * Looks the path up once and raises if its attributes show a read-only file or a folder; a path
 * that finds nothing passes.
 */
#include "save/replaced_file.h"

#include "kernel/kernel.h"
#include "numbers/runtime_error.h"

namespace tarnvel {

void RefuseUnreplaceableFile(const std::string& path) {
    kernel::WIN32_FIND_DATAA found;
    kernel::FindHandle search = kernel::FindFirstFileA(path, &found);
    if (!search) return;
    // Closed before the checks, since either of them can throw.
    kernel::FindClose(search);
    if (found.dwFileAttributes & kernel::FILE_ATTRIBUTE_READONLY)
        throw platform::RuntimeError::PermissionDenied().WithCause("The file is read-only.");
    if (found.dwFileAttributes & kernel::FILE_ATTRIBUTE_DIRECTORY)
        throw platform::RuntimeError::PathFileAccessError().WithCause("That is a folder.");
}

}  // namespace tarnvel
