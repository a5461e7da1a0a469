#pragma once
// Where an application's settings file lies, whether it may be read, and
// what stands in the way of writing it. Runtime-internal.

#include <cstdint>
#include <string>

namespace runtime::detail {

// Ours hold a few hundred bytes; a larger file is no file of ours, and
// reading it would cost the start seconds and the memory gigabytes.
constexpr int64_t kLargestSettingsFile = 16 * 1024;

struct SettingsLocation {
    std::string path;    // <config>/<name>/<name>.conf; empty when there is no usable home
    std::string noHome;  // then why not, one sentence
};

// config is $XDG_CONFIG_HOME when that is an absolute path, else
// $HOME/.config when HOME names a folder there is. name is in lower case.
SettingsLocation LocateSettingsFile(const std::string& name);

// Empty when the file may be read, or is not there yet; else why it is left
// alone, one sentence.
std::string WhyNotRead(const std::string& path);

// Makes the file's folder, and those above it that are missing (for this
// user only). Empty when it is there; else why not, one sentence.
std::string MakeFolderOf(const std::string& path);

// Why the file cannot be written now, one sentence.
std::string WhyNotWritten(const std::string& path);

}  // namespace runtime::detail
