/*
 * Encodes a DIB section's pixels as JPEG through the IJL library and puts the result in place of
 * the named file. The library record is set up first and released by a guard. The file is then
 * checked, a replacement is created, and the encoder's output goes into it through a callback.
 * Commit comes last, so a failure before it raises while the new bytes are still apart from the
 * old file.
 */
#include "save/save_jpeg.h"

#include <cstddef>
#include <string>
#include <utility>

#include "ijl/ijl.h"
#include "kernel/file_error.h"
#include "kernel/kernel.h"
#include "kernel/program_name.h"
#include "kernel/replacement_file.h"
#include "numbers/numbers.h"
#include "save/replaced_file.h"

namespace tarnvel {
namespace {

constexpr int32_t kJpegLibraryError = 26001;

[[noreturn]] void RaiseLibraryError(const char* description, ijl::IJLERR code, std::string cause = {}) {
    throw platform::RuntimeError(kJpegLibraryError, kernel::ProgramName() + ".mIntelJPEGLibrary",
                                 description + std::to_string(code))
        .WithCause(std::move(cause));
}

// ijlFree on every way out once ijlInit has succeeded.
class LibraryRecordGuard {
public:
    explicit LibraryRecordGuard(ijl::JPEG_CORE_PROPERTIES& record) : record_(record) {}
    LibraryRecordGuard(const LibraryRecordGuard&) = delete;
    LibraryRecordGuard& operator=(const LibraryRecordGuard&) = delete;
    ~LibraryRecordGuard() { ijl::ijlFree(&record_); }

private:
    ijl::JPEG_CORE_PROPERTIES& record_;
};

}  // namespace

bool SaveJpeg(DibSection& section, std::string fileName, int32_t quality) {
    ijl::JPEG_CORE_PROPERTIES record{};
    const ijl::IJLERR initialised = ijl::ijlInit(&record);
    if (initialised != ijl::IJL_OK) RaiseLibraryError("Failed to initialise the IJL library: ", initialised);
    const LibraryRecordGuard freeRecord(record);

    RefuseUnreplaceableFile(fileName);

    if (!section.Bits())
        RaiseLibraryError("Failed to save to JPG ", ijl::IJL_INVALID_ARGUMENT, "The picture's pixels could not be read.");

    // Written beside the old file, and put in its place only when complete.
    kernel::ReplacementFile replacement(fileName);
    if (!replacement.Create()) throw kernel::FileError(replacement.Error());

    record.DIBBytes = section.Bits();
    record.DIBWidth = section.Width();
    record.DIBHeight = platform::CheckedMultiply(section.Height(), -1);  // negative: rows bottom-up
    // The bytes after each row's pixels: a 5-pixel row holds 15 bytes and is padded to 16, so this
    // is 1. A wrong value would shear the image, each row starting a little further off.
    record.DIBPadBytes = section.BytesPerRow() - platform::CheckedMultiply(section.Width(), 3);
    record.JPGFile = fileName.c_str();
    // Holds replacement by reference, so replacement must outlive the ijlWrite call below.
    record.JPGOutput = [&replacement](const uint8_t* bytes, std::size_t size) {
        return replacement.Write(bytes, size);
    };
    record.JPGWidth = section.Width();
    record.JPGHeight = section.Height();
    record.jquality = quality;

    const ijl::IJLERR written = ijl::ijlWrite(&record, ijl::IJL_JFILE_WRITEWHOLEIMAGE);
    // A failed Write reaches the encoder as false. The file's own error says more than the
    // library's number, so it goes first; with no file error recorded, the code falls through to
    // the general case.
    if (written == ijl::IJL_FILE_WRITE_ERROR && replacement.Error() != 0)
        throw kernel::FileError(replacement.Error());
    if (written == ijl::IJL_MEMORY_ERROR)
        RaiseLibraryError("Failed to save to JPG ", written, "There is not enough memory.");
    if (written != ijl::IJL_OK) RaiseLibraryError("Failed to save to JPG ", written);

    // The old file's attributes go to the new one before it takes the old
    // one's place, so the name never shows a file without them.
    if (!replacement.Commit()) throw kernel::FileError(replacement.Error());
    return true;
}

}  // namespace tarnvel
