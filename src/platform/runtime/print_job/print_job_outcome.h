#pragma once
// What became of a print job once the toolkit handed it to the print system.
// The toolkit does not say whether CUPS took the job; this asks CUPS itself:
// a job that never arrived (a queue that rejects jobs) or that CUPS aborted
// or cancelled is a failure, with its cause in plain words. Kept apart from
// how the page is produced.

#include <optional>
#include <string>

namespace runtime::detail {

class PrintJobWatch {
public:
    // Notes the jobs the queue holds before a job is sent to it.
    explicit PrintJobWatch(std::string queue);

    // After the job was sent: its failure in plain words, or none when CUPS
    // has it (waiting, printing or printed). None too when the queue is not
    // one CUPS knows (the toolkit printed some other way).
    std::optional<std::string> FailureOfTheJobTitled(const std::string& title) const;

    // When the print system answered the job with its id: the job's failure
    // in plain words, or none when CUPS has it. One question about one job,
    // whatever the queue's history holds.
    static std::optional<std::string> FailureOfTheJob(const std::string& queue, int jobId);
    // When the print system refused the job outright: why, in plain words.
    static std::string WhyTheQueueRefused(const std::string& queue);

private:
    std::string queue_;
    bool known_ = false;   // the queue is one CUPS serves
    int lastJobBefore_ = 0;
};

}  // namespace runtime::detail
