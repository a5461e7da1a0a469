#pragma once
// Plain questions about paths, asked before work that needs the answer.

#include <string>

namespace kernel {

bool IsFolder(const std::string& path);
// Whether this user may create files in the folder.
bool MayCreateFilesIn(const std::string& folder);
// Whether path names a regular file this user may run.
bool IsProgramFile(const std::string& path);
// The folder part of a path: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

}  // namespace kernel
