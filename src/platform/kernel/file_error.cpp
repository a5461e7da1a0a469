#include "kernel/file_error.h"

#include <cerrno>

namespace kernel {

platform::RuntimeError FileError(int systemError) {
    switch (systemError) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return platform::RuntimeError::PermissionDenied();
        case ENOENT:
        case ENOTDIR:
            return {76, "Tarnvel", "Path not found"};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {61, "Tarnvel", "Disk full"};
        case ENAMETOOLONG:
            return {52, "Tarnvel", "Bad file name or number"};
        default:
            return platform::RuntimeError::PathFileAccessError();
    }
}

}  // namespace kernel
