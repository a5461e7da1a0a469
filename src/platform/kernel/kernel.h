#pragma once
// File lookup, times, attributes and deletion: the KERNEL-side file calls the
// program makes, on POSIX files.
//
// The lookup is exact: a name is a name, "*" and "?" are ordinary characters.
// The attributes are the permission bits: a file is read-only when its owner
// has no write permission. Times are access and modification times; a
// creation time the file system cannot set is left alone. Failures are
// reported the way the real calls report them (an empty handle, false,
// HFILE_ERROR); only Kill raises, as the runtime's statement does.

#include <cstdint>
#include <string>

namespace kernel {

// 100-nanosecond ticks since 1601-01-01 UTC.
struct FILETIME {
    uint64_t value = 0;
    friend bool operator==(FILETIME a, FILETIME b) { return a.value == b.value; }
};

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;  // only when no other attribute is set

// What a lookup finds. The attribute word alone cannot say who may read or
// write, so the record carries the full permission bits beside it; restoring
// attributes from a record restores those bits exactly.
struct WIN32_FIND_DATAA {
    uint32_t dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint64_t nFileSize = 0;
    uint32_t permissionBits = 0;  // the mode's 07777 part
    std::string cFileName;        // the name without its folder
};

// An open search. An exact lookup has nothing to iterate; the handle only
// says that something was found, and FindClose ends it.
class FindHandle {
public:
    FindHandle() = default;
    static FindHandle Found() { FindHandle handle; handle.open_ = true; return handle; }
    explicit operator bool() const { return open_; }
    void Close() { open_ = false; }

private:
    bool open_ = false;
};

// An empty handle when nothing of that exact name exists.
FindHandle FindFirstFileA(const std::string& fileName, WIN32_FIND_DATAA* findData);
bool FindClose(FindHandle& handle);

// Deletes one file, as the runtime's Kill does: raises "File not found" when
// there is none, "Permission denied" for a read-only file (whoever runs us),
// and the matching error when the system refuses.
void Kill(const std::string& path);

// An open file from _lopen, closed by _lclose or when it goes out of scope.
class HFILE {
public:
    HFILE() = default;
    explicit HFILE(int descriptor) : descriptor_(descriptor) {}
    HFILE(HFILE&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    HFILE& operator=(HFILE&& other) noexcept;
    HFILE(const HFILE&) = delete;
    HFILE& operator=(const HFILE&) = delete;
    ~HFILE();

    explicit operator bool() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    int Release() { const int descriptor = descriptor_; descriptor_ = -1; return descriptor; }

private:
    int descriptor_ = -1;
};

constexpr int HFILE_ERROR = -1;
constexpr int OF_READ = 0x00;
constexpr int OF_WRITE = 0x01;
constexpr int OF_READWRITE = 0x02;
constexpr int OF_SHARE_DENY_WRITE = 0x20;  // no share modes here: accepted, not enforced

// Opens an existing file; never creates or truncates. An empty HFILE on failure.
HFILE _lopen(const std::string& path, int mode);
int _lclose(HFILE& file);  // 0, or HFILE_ERROR

// Null leaves that time as it is; so does a creation time, which POSIX cannot set.
bool SetFileTime(const HFILE& file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime);

// The attribute word: FILE_ATTRIBUTE_READONLY takes every write permission
// away, without it the owner may write; other bits stay as they are.
bool SetFileAttributesA(const std::string& path, uint32_t attributes);
// A looked-up record: puts back exactly the permission bits it was found with.
bool SetFileAttributesA(const std::string& path, const WIN32_FIND_DATAA& remembered);

}  // namespace kernel
