#pragma once
// What a save refuses before it writes anything: a file that could not be
// deleted (read-only), or a folder of that name. The old file stays where it
// is until the new one is complete.

#include <string>

namespace tarnvel {

// Raises platform::RuntimeError (70 read-only, 75 a folder), with its cause.
void RefuseUnreplaceableFile(const std::string& path);

}  // namespace tarnvel
