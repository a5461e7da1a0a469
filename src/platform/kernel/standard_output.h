#pragma once
// A file written for standard output: made in a folder of its own in the
// temporary folder (no other program can put anything there), copied out whole,
// and removed with its folder on every way out.

#include <string>

namespace kernel {

// Whether standard output is open. Asked before anything else is opened: a
// closed one would hand its number to the next file or socket, and the
// picture would go there.
bool StandardOutputIsOpen();

class PassingFile {
public:
    // Makes the folder; Ready() says whether it could.
    explicit PassingFile(const std::string& name);
    ~PassingFile();
    PassingFile(const PassingFile&) = delete;
    PassingFile& operator=(const PassingFile&) = delete;

    bool Ready() const { return !folder_.empty(); }
    // Where to write the file.
    const std::string& Path() const { return path_; }
    // Copies the file's bytes to standard output; false, with the reason in
    // plain words in cause, when it cannot be read or the output takes no more
    // (a pipe whose reader went away ends nothing but this copy).
    bool CopyToStandardOutput(std::string& cause) const;

private:
    std::string folder_;
    std::string path_;
};

}  // namespace kernel
