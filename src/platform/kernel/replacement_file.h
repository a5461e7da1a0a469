#pragma once
// A new file put in the place of its target in one rename, so the target is
// either the old file untouched or the new one complete. Every file the
// program writes goes through here.
//
// - The target is followed through symbolic links: the link stays a link and
//   the file it leads to is replaced. The folder that file is in (with every
//   link on the way followed) is opened once, and all that follows happens
//   in it: the new file is made there, the in-place choice below is made by
//   what that folder allows, never by the folder of a link. Anything there
//   that is not a regular file (a folder, a FIFO, a device) is refused before
//   anything is written.
// - The new file is made once, unnamed where the file system allows
//   (O_TMPFILE, so a killed program leaves nothing), else exclusively under
//   an unpredictable name (O_EXCL, O_NOFOLLOW). All that follows goes through
//   that one descriptor: the old file's permission bits, owner and group
//   (where the system lets us), then fsync. The new file keeps the time of
//   its writing: a replaced picture must look changed to rsync and to backups.
// - An unnamed file takes the target's name in one link when there is no old
//   file; over an old one it is linked under a temporary name and renamed at
//   once, with every signal that can wait held for those two calls, so only
//   SIGKILL (or a crash) can leave the temporary file. Each save removes such
//   leftovers in its folder: ours by their whole name, regular files of this
//   user, older than a minute.
// - When the folder takes no new file but the old file may be written, the
//   whole new content is gathered in memory; the file system is then asked
//   for all its room (fallocate, the size unchanged) and the file-size limit
//   is checked, and only when both allow it is the old file written over in
//   place. A full disk, a quota or a size limit leaves it byte for byte as it
//   was; a kill during the overwrite itself can still leave it part new.
// - A file-size limit makes a write fail with EFBIG instead of ending the
//   program (SIGXFSZ is ignored from the first use on).
// - Whatever does not end in Commit leaves no temporary file behind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kernel {

class ReplacementFile {
public:
    explicit ReplacementFile(std::string targetPath);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Looks at the target and makes the empty new file; false (and Error) when
    // the target cannot be replaced or no new file can be had.
    bool Create();
    const std::string& TargetPath() const { return targetPath_; }
    // The file that will be replaced: the target with its links followed.
    const std::string& ResolvedPath() const { return resolvedPath_; }
    // True when a file was there to replace.
    bool Replacing() const { return replacing_; }

    // Appends all of data, in as many writes as it takes.
    bool Write(const void* data, std::size_t size);
    // Gives the new file the old one's mode, owner and group, flushes it to
    // disk, puts it in the target's place and flushes the folder.
    bool Commit();
    // Drops the new file (what the destructor does when not committed).
    void Discard();

    // The system's error number of the last failure; ENOTREGULAR for a target
    // that is not a regular file.
    int Error() const { return error_; }

    // Not a system error number: the target is there but is not a regular file.
    static constexpr int ENOTREGULAR = 0x7E6F7472;

private:
    bool Fail(int error);
    bool Resolve();
    bool OpenFolder();
    void RemoveLeftovers() const;
    bool CreateUnnamed();
    bool CreateNamed();
    bool OpenInPlace();
    bool ApplyOldMetadata();
    bool CommitUnnamed();
    bool CommitNamed();
    bool ReserveInPlace(std::size_t size);
    bool CommitInPlace();
    void SyncFolder() const;

    enum class Kind { None, Unnamed, Named, InPlace };

    std::string targetPath_;
    std::string resolvedPath_;
    int folder_ = -1;            // the resolved file's folder (O_PATH)
    std::string name_;           // the resolved file's name in it
    std::string temporaryName_;  // named kind only, in the same folder
    int descriptor_ = -1;
    Kind kind_ = Kind::None;
    bool replacing_ = false;
    bool committed_ = false;
    int error_ = 0;
    std::vector<uint8_t> pending_;  // in-place kind: all of the new content

    struct OldFile {
        uint32_t mode = 0;
        uint32_t owner = 0;
        uint32_t group = 0;
    } old_;
};

// The cause of a failed file operation in plain words, one sentence.
std::string PlainFileCause(int error);

}  // namespace kernel
