#include "save/save_jpeg.h"

#include "ijl/ijl.h"
#include "kernel/file_error.h"
#include "kernel/kernel.h"
#include "kernel/program_name.h"
#include "kernel/replacement_file.h"
#include "numbers/numbers.h"

namespace tarnvel {
namespace {

constexpr int32_t kJpegLibraryError = 26001;

[[noreturn]] void RaiseLibraryError(const char* description, ijl::IJLERR code) {
    throw platform::RuntimeError(kJpegLibraryError, kernel::ProgramName() + ".mIntelJPEGLibrary",
                                 description + std::to_string(code));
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

// What is remembered of the file being replaced.
struct ExistingFile {
    bool existed = false;
    kernel::WIN32_FIND_DATAA found;
};

// The old file stays where it is until the new one is complete; one that
// could not be deleted is refused now, as its deletion would be.
ExistingFile LookUp(const std::string& path) {
    ExistingFile existing;
    kernel::FindHandle search = kernel::FindFirstFileA(path, &existing.found);
    if (!search) return existing;
    existing.existed = true;
    kernel::FindClose(search);
    if (existing.found.dwFileAttributes & kernel::FILE_ATTRIBUTE_READONLY)
        throw platform::RuntimeError::PermissionDenied();
    if (existing.found.dwFileAttributes & kernel::FILE_ATTRIBUTE_DIRECTORY)
        throw platform::RuntimeError::PathFileAccessError();
    return existing;
}

void RestoreAttributesAndTimes(const std::string& path, const kernel::WIN32_FIND_DATAA& old) {
    kernel::HFILE file = kernel::_lopen(path, kernel::OF_WRITE | kernel::OF_SHARE_DENY_WRITE);
    if (!file) return;  // nothing restored; the save still counts as done
    kernel::SetFileTime(file, &old.ftCreationTime, &old.ftLastAccessTime, &old.ftLastWriteTime);
    kernel::_lclose(file);
    kernel::SetFileAttributesA(path, old);
}

}  // namespace

bool SaveJpeg(cDIBSection& cDib, std::string sFile, int32_t lQuality) {
    ijl::JPEG_CORE_PROPERTIES record{};
    const ijl::IJLERR initialised = ijl::ijlInit(&record);
    if (initialised != ijl::IJL_OK) RaiseLibraryError("Failed to initialise the IJL library: ", initialised);
    const LibraryRecordGuard freeRecord(record);

    const ExistingFile existing = LookUp(sFile);

    if (!cDib.DIBSectionBitsPtr()) RaiseLibraryError("Failed to save to JPG ", ijl::IJL_INVALID_ARGUMENT);

    // Written beside the old file, and put in its place only when complete.
    kernel::ReplacementFile replacement(sFile);
    if (!replacement.Create()) throw kernel::FileError(replacement.Error());
    const std::string& jpgFile = replacement.TemporaryPath();

    record.DIBBytes = cDib.DIBSectionBitsPtr();
    record.DIBWidth = cDib.Width();
    record.DIBHeight = platform::CheckedMultiply(cDib.Height(), -1);  // negative: rows bottom-up
    record.DIBPadBytes = cDib.BytesPerScanLine() - platform::CheckedMultiply(cDib.Width(), 3);
    record.JPGFile = jpgFile.c_str();
    record.JPGWidth = cDib.Width();
    record.JPGHeight = cDib.Height();
    record.jquality = lQuality;

    const ijl::IJLERR written = ijl::ijlWrite(&record, ijl::IJL_JFILE_WRITEWHOLEIMAGE);
    if (written != ijl::IJL_OK) RaiseLibraryError("Failed to save to JPG ", written);

    // Given the old file's attributes and times before it takes the old one's
    // place, so the name never shows a file without them.
    if (existing.existed) RestoreAttributesAndTimes(jpgFile, existing.found);
    if (!replacement.Commit()) throw kernel::FileError(replacement.Error());
    return true;
}

}  // namespace tarnvel
