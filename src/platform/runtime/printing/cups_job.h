#pragma once
// Handing a document to the print system (CUPS) as it is being written, and
// asking it which printer is the default one now.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime::printing {

// The default destination's name with its instance and options, or nothing
// when there is no default printer (or no print system to ask). Two answers
// that are equal name the same printer set up the same way.
std::optional<std::string> DefaultDestinationIdentity();

using JobOptions = std::vector<std::pair<std::string, std::string>>;

// One print job of a PDF, sent in a single request while it is written: the
// print system takes the job only once Finish is called. A job dropped
// unfinished (or whose writing failed) is never printed.
class PdfJob {
public:
    // Opens the request to printer; Open() tells whether it could be started.
    PdfJob(const std::string& printer, const std::string& title, const JobOptions& options);
    ~PdfJob();
    PdfJob(const PdfJob&) = delete;
    PdfJob& operator=(const PdfJob&) = delete;

    bool Open() const { return open_; }
    // The next bytes of the document; false once anything failed.
    bool Write(std::string_view bytes);
    // Ends the document; the job's id, or 0 when the print system refused it.
    int Finish();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::string resource_;
    bool open_ = false;
};

}  // namespace runtime::printing
