/*
 * Turns a system error number into one of the runtime's numbered errors, then attaches a cause
 * derived from that same number, since several system errors share one runtime error.
 */
#include "kernel/file_error.h"

#include <cerrno>

#include "kernel/replacement_file.h"

namespace kernel {

namespace {

platform::RuntimeError NumberedError(int systemError) {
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
        // Any number not listed above, zero included, ends up here.
        default:
            return platform::RuntimeError::PathFileAccessError();
    }
}

}  // namespace

platform::RuntimeError FileError(int systemError) {
    return NumberedError(systemError).WithCause(PlainFileCause(systemError));
}

}  // namespace kernel
