#include "save/save_png.h"

#include "kernel/file_error.h"
#include "kernel/replacement_file.h"
#include "numbers/runtime_error.h"
#include "png/png_writer.h"
#include "save/replaced_file.h"

namespace tarnvel {

bool SavePng(DibSection& section, const std::string& fileName) {
    RefuseUnreplaceableFile(fileName);
    uint8_t* bits = section.Bits();
    if (!bits || section.Width() <= 0 || section.Height() <= 0)
        throw platform::RuntimeError::InvalidPropertyValue().WithCause("The picture's pixels could not be read.");

    // Written beside the old file, and put in its place only when complete.
    kernel::ReplacementFile replacement(fileName);
    if (!replacement.Create()) throw kernel::FileError(replacement.Error());

    // The section's rows lie bottom-up, each padded to four bytes.
    const int32_t height = section.Height();
    const std::size_t stride = static_cast<std::size_t>(section.BytesPerRow());
    png::ImageRows rows;
    rows.width = section.Width();
    rows.height = height;
    rows.bgrRow = [bits, height, stride](int32_t y) -> const uint8_t* {
        return bits + static_cast<std::size_t>(height - 1 - y) * stride;
    };
    std::string libraryError;
    const bool written = png::WritePng(
        rows, [&replacement](const void* data, std::size_t size) { return replacement.Write(data, size); },
        libraryError);
    if (!written) {
        if (replacement.Error() != 0) throw kernel::FileError(replacement.Error());
        throw platform::RuntimeError::PathFileAccessError().WithCause("The PNG could not be made: " + libraryError + ".");
    }

    // The old file's attributes go to the new one before it takes the old
    // one's place, so the name never shows a file without them.
    if (!replacement.Commit()) throw kernel::FileError(replacement.Error());
    return true;
}

}  // namespace tarnvel
