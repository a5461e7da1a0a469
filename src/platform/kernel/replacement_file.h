#pragma once
// A new file written beside its target and put in its place in one rename,
// so the target is either the old file untouched or the new one complete.
//
// The temporary file is created exclusively under an unpredictable name in the
// target's folder, with the mode a new file gets (0666 less the umask). It is
// removed again on every path that does not end in Commit.

#include <cstddef>
#include <string>

namespace kernel {

class ReplacementFile {
public:
    explicit ReplacementFile(std::string targetPath);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Creates the empty temporary file; false (and Error) when it cannot be made.
    bool Create();
    const std::string& TemporaryPath() const { return temporaryPath_; }
    const std::string& TargetPath() const { return targetPath_; }
    int Descriptor() const { return descriptor_; }

    // Appends all of data, in as many writes as it takes.
    bool Write(const void* data, std::size_t size);
    // Flushes the file to disk, renames it over the target and flushes the folder.
    bool Commit();
    // Drops the temporary file (what the destructor does when not committed).
    void Discard();

    // The system's error number of the last failure.
    int Error() const { return error_; }

private:
    bool Fail(int error);

    std::string targetPath_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    bool committed_ = false;
    int error_ = 0;
};

}  // namespace kernel
