// What the printer asks CUPS after a job is handed on, against the private
// CUPS server's test queue: jobs sent with lp, held so they stay where they
// are, and cancelled with cancel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "printed_pages.h"
#include "runtime/print_job/print_job_outcome.h"

namespace printtest {
namespace {

class PrintJobOutcome : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("TARNVEL_TEST_PRINTER");
        if (!name || !*name) GTEST_SKIP() << "no test printer (the test command starts one)";
        queue = name;
        title = UniqueJobTitle("job-outcome");
    }
    void TearDown() override {
        if (!job.empty()) RunProgram({"cancel", job});
    }

    // A held job of our title; its id ("queue-N") as lp gives it.
    void SendHeldJob() {
        const ProgramOutput sent = RunProgram({"lp", "-d", queue, "-t", title, "-H", "hold", "/etc/hostname"});
        ASSERT_EQ(sent.status, 0) << sent.text;
        std::istringstream words(sent.text);  // "request id is QUEUE-N (1 file(s))"
        for (std::string word; words >> word;)
            if (word.rfind(queue + "-", 0) == 0) job = word;
        ASSERT_FALSE(job.empty()) << sent.text;
    }

    std::string queue, title, job;
};

TEST_F(PrintJobOutcome, AJobCupsHoldsIsNoFailure) {
    const runtime::detail::PrintJobWatch watch(queue);
    ASSERT_NO_FATAL_FAILURE(SendHeldJob());
    EXPECT_EQ(watch.FailureOfTheJobTitled(title), std::nullopt);
}

TEST_F(PrintJobOutcome, ACancelledJobIsAFailure) {
    const runtime::detail::PrintJobWatch watch(queue);
    ASSERT_NO_FATAL_FAILURE(SendHeldJob());
    ASSERT_EQ(RunProgram({"cancel", job}).status, 0);
    job.clear();
    EXPECT_EQ(watch.FailureOfTheJobTitled(title), std::optional<std::string>("The job was cancelled."));
}

// A job sent before the watch began is not ours, even with our title.
TEST_F(PrintJobOutcome, AJobThatNeverArrivedIsAFailure) {
    ASSERT_NO_FATAL_FAILURE(SendHeldJob());
    const runtime::detail::PrintJobWatch watch(queue);
    EXPECT_EQ(watch.FailureOfTheJobTitled(title),
              std::optional<std::string>("The print system did not take the job."));
}

TEST(PrintJobOutcomeOfAnUnknownQueue, IsNoneOfOurBusiness) {
    const runtime::detail::PrintJobWatch watch("NoSuchQueueAnywhere");
    EXPECT_EQ(watch.FailureOfTheJobTitled("anything"), std::nullopt);
}

}  // namespace
}  // namespace printtest
