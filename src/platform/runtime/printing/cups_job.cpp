#include "runtime/printing/cups_job.h"

#include <cups/cups.h>

#include <algorithm>

namespace runtime::printing {

namespace {

// What the printer is doing now, not how it is set up.
bool StateOnly(const std::string& option) {
    return option.rfind("printer-state", 0) == 0 || option.rfind("marker-", 0) == 0 ||
           option == "printer-is-accepting-jobs";
}

}  // namespace

std::optional<std::string> DefaultDestinationIdentity() {
    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destination) return std::nullopt;
    std::vector<std::string> options;
    for (int i = 0; i < destination->num_options; ++i) {
        const std::string name = destination->options[i].name;
        if (!StateOnly(name)) options.push_back(name + '=' + destination->options[i].value);
    }
    std::sort(options.begin(), options.end());
    std::string identity = destination->name;
    if (destination->instance) identity += std::string("/") + destination->instance;
    for (const std::string& option : options) identity += '\n' + option;
    cupsFreeDests(1, destination);
    return identity;
}

// A connection of the job's own: closing it before the end drops the job.
struct PdfJob::Connection {
    http_t* http = nullptr;
    ipp_t* request = nullptr;
    ~Connection() {
        ippDelete(request);
        if (http) httpClose(http);
    }
};

// One Print-Job request carries the options and the document: a single round
// trip, and no fetching of the printer's capabilities first. Its length is
// not known ahead, so the body goes in chunks.
PdfJob::PdfJob(const std::string& printer, const std::string& title, const JobOptions& options)
    : connection_(std::make_unique<Connection>()), resource_("/printers/" + printer) {
    connection_->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!connection_->http) return;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    connection_->request = request;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &cupsOptions);
    cupsEncodeOptions2(request, count, cupsOptions, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, cupsOptions, IPP_TAG_JOB);
    cupsFreeOptions(count, cupsOptions);
    open_ = cupsSendRequest(connection_->http, request, resource_.c_str(), 0) == HTTP_STATUS_CONTINUE;
}

PdfJob::~PdfJob() = default;

bool PdfJob::Write(std::string_view bytes) {
    constexpr size_t kPiece = size_t(1) << 18;
    for (size_t at = 0; open_ && at < bytes.size(); at += kPiece) {
        open_ = cupsWriteRequestData(connection_->http, bytes.data() + at, std::min(kPiece, bytes.size() - at)) ==
                HTTP_STATUS_CONTINUE;
    }
    return open_;
}

int PdfJob::Finish() {
    if (!open_) return 0;
    open_ = false;
    // The answer also sends what is still buffered, and ends the chunks.
    ipp_t* response = cupsGetResponse(connection_->http, resource_.c_str());
    int job = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
        job = id ? ippGetInteger(id, 0) : 0;
    }
    ippDelete(response);
    return job;
}

}  // namespace runtime::printing
