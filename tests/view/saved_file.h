#pragma once
// What Save As writes from the main window, as outside tools read it: the
// command chosen from the File menu with the dialog answered by a stand-in,
// the file's size read by ImageMagick's identify.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "shell/main_window.h"

namespace viewtest {

struct FileSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const FileSize&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FileSize& size) {
    return out << size.width << " x " << size.height;
}

// File > Save As, answered with path; whether the dialog was asked at all.
bool SaveAsFromTheMenu(tarnvel::MainWindow& form, const std::string& path);

// The width and height identify reads from the file; none when it cannot.
std::optional<FileSize> IdentifiedSize(const std::string& path);

}  // namespace viewtest
