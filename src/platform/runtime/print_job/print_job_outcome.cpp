/*
 * Asks CUPS what became of a print job and turns the answer into a sentence, or into an empty
 * optional when no failure was seen. To find a job by title, a PrintJobWatch must be built before
 * the job is sent: it records the highest job id on the queue, and FailureOfTheJobTitled later
 * considers only higher ids. FailureOfTheJob needs no such snapshot, since it asks for one job's
 * state by id.
 */
#include "runtime/print_job/print_job_outcome.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace runtime::detail {
namespace {

// Every job CUPS holds for the queue, finished ones included; owned for one scope.
class JobList {
public:
    explicit JobList(const std::string& queue)
        : count_(cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs_, queue.c_str(), 0, CUPS_WHICHJOBS_ALL)) {}
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;
    ~JobList() {
        if (jobs_) cupsFreeJobs(count_, jobs_);
    }
    bool Read() const { return count_ >= 0; }
    const cups_job_t* begin() const { return jobs_; }
    // A failed read leaves count_ at -1; clamped to zero, it gives an empty range instead of an
    // end before the beginning.
    const cups_job_t* end() const { return jobs_ + std::max(count_, 0); }

private:
    // Must stay declared before count_: members are initialised in this order, so the null is set
    // before cupsGetJobs2 stores the list here. The other way round, the null would overwrite the
    // list.
    cups_job_t* jobs_ = nullptr;
    int count_;
};

bool QueueIsKnown(const std::string& queue) {
    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!destination) return false;
    cupsFreeDests(1, destination);
    return true;
}

// Why a queue took no job: what CUPS says of the printer.
std::string WhyTheQueueTookNoJob(const std::string& queue) {
    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    std::string cause = "The print system did not take the job.";
    if (destination) {
        const char* accepting =
            cupsGetOption("printer-is-accepting-jobs", destination->num_options, destination->options);
        if (accepting && std::strcmp(accepting, "false") == 0)
            cause = "The printer " + queue + " is not accepting jobs.";
        // Frees the options that accepting points into, so it comes after the comparison.
        cupsFreeDests(1, destination);
    } else {
        cause = "The printer " + queue + " is not known to the print system.";
    }
    return cause;
}

}  // namespace

PrintJobWatch::PrintJobWatch(std::string queue) : queue_(std::move(queue)) {
    if (queue_.empty() || !QueueIsKnown(queue_)) return;
    const JobList jobs(queue_);
    if (!jobs.Read()) return;
    known_ = true;
    // Ids 41, 57 and 52 leave 57 here; an empty queue leaves 0, below any real job id.
    for (const cups_job_t& job : jobs) lastJobBefore_ = std::max(lastJobBefore_, job.id);
}

std::optional<std::string> PrintJobWatch::FailureOfTheJobTitled(const std::string& title) const {
    if (!known_) return std::nullopt;
    const JobList jobs(queue_);
    if (!jobs.Read()) return "The print system could not be asked about the job.";
    const cups_job_t* ours = nullptr;
    for (const cups_job_t& job : jobs) {
        // The id test rules out older jobs with the same title. The null test must precede the
        // comparison, as a std::string cannot be compared with a null pointer.
        if (job.id <= lastJobBefore_ || !job.title || title != job.title) continue;
        if (!ours || job.id > ours->id) ours = &job;
    }
    if (!ours) return WhyTheQueueTookNoJob(queue_);
    if (ours->state == IPP_JSTATE_ABORTED) return "The print system gave up the job.";
    if (ours->state == IPP_JSTATE_CANCELED) return "The job was cancelled.";
    return std::nullopt;
}

std::optional<std::string> PrintJobWatch::FailureOfTheJob(const std::string& queue, int jobId) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
    ipp_attribute_t* state = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    std::optional<std::string> failure;
    if (!state) {
        // No state means no usable answer about the job; looking the queue up separates a missing
        // queue from a failed question.
        failure = QueueIsKnown(queue) ? "The print system could not be asked about the job."
                                      : WhyTheQueueTookNoJob(queue);
    } else if (ippGetInteger(state, 0) == IPP_JSTATE_ABORTED) {
        failure = "The print system gave up the job.";
    } else if (ippGetInteger(state, 0) == IPP_JSTATE_CANCELED) {
        failure = "The job was cancelled.";
    }
    ippDelete(response);
    return failure;
}

std::string PrintJobWatch::WhyTheQueueRefused(const std::string& queue) { return WhyTheQueueTookNoJob(queue); }

}  // namespace runtime::detail
