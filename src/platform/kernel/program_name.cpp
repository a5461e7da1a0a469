/*
 * Takes the name from the /proc/self/exe link, cutting the deleted mark, the folder and the
 * extension in that order, or uses a fixed name when the link cannot be read.
 */
#include "kernel/program_name.h"

#include <unistd.h>

#include <climits>

namespace kernel {

std::string ProgramName() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string name = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string("tarnvel");
    // A replaced executable reads as "path (deleted)"; the name is what came before.
    constexpr const char kDeleted[] = " (deleted)";
    // sizeof counts the closing zero, hence the - 1: ten characters go.
    if (name.size() > sizeof kDeleted - 1 && name.ends_with(kDeleted)) name.resize(name.size() - (sizeof kDeleted - 1));
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    // Only the last extension goes, "a.b.c" giving "a.b"; a leading dot starts none, so ".tool"
    // stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace kernel
