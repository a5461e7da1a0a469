#pragma once
// Places where a save must fail without losing anything: a full file system
// and a read-only one. Where the test run gives this process a mount
// namespace of its own (TARNVEL_SOAK_PRIVATE_MOUNTS=1, set by scripts/test
// when it may), they are small tmpfs mounts; elsewhere the full disk is a
// file-size limit (RLIMIT_FSIZE) held around the save, and there is no
// read-only file system.

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>

namespace soaktest {

class SmallFileSystems {
public:
    explicit SmallFileSystems(const std::filesystem::path& under);
    ~SmallFileSystems();
    SmallFileSystems(const SmallFileSystems&) = delete;
    SmallFileSystems& operator=(const SmallFileSystems&) = delete;

    // A folder on a full tmpfs, or a plain folder when none could be mounted
    // (then FileSizeLimit stands for the full disk).
    const std::filesystem::path& FullFolder() const { return full_; }
    bool FullIsMounted() const { return fullMounted_; }
    // Fills the full tmpfs to its last byte again (after the test put a file there).
    void FillUp();
    // A folder on a read-only tmpfs holding the file "kept.bmp", when mounted.
    std::optional<std::filesystem::path> ReadOnlyFolder() const;
    std::string ReadOnlyKeptBytes() const { return readOnlyKept_; }

private:
    std::filesystem::path full_;
    std::filesystem::path readOnly_;
    bool fullMounted_ = false;
    bool readOnlyMounted_ = false;
    std::string readOnlyKept_;
};

// While alive, no file this process writes may grow past the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    bool set_ = false;
};

}  // namespace soaktest
