// The one pool of pixel workers: every index once, exceptions handed to the
// caller only when no thread runs a task any more, jobs started inside a task,
// and the ordered lanes that the PNG, PDF and JPEG writers stream from.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gdi/worker_pool.h"

namespace {

using gdi::AvailableWorkers;
using gdi::RunInParallel;
using gdi::RunInParallelInOrder;

// Something that happens once, waited for by any number of threads.
class Event {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return set_; });
    }
    // Whether it happened within the time: for a fault that would show in it.
    bool WaitAtMost(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, time, [&] { return set_; });
    }
    bool IsSet() {
        std::lock_guard<std::mutex> lock(mutex_);
        return set_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

bool PoolHasWorkers() { return AvailableWorkers() > 1; }

TEST(WorkerPool, RunsEveryIndexOnceOnSeveralThreads) {
    if (!PoolHasWorkers()) GTEST_SKIP() << "one processor: the pool has no threads of its own";
    for (const int32_t count : {2, 3, 1000}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::mutex threadsMutex;
        std::set<std::thread::id> threads;
        Event secondThread;
        RunInParallel(count, [&](int32_t index) {
            ++runs[std::size_t(index)];
            std::size_t seen = 0;
            {
                std::lock_guard<std::mutex> lock(threadsMutex);
                threads.insert(std::this_thread::get_id());
                seen = threads.size();
            }
            // The first thread holds its index until another takes one: the job
            // cannot end on one thread alone.
            if (seen == 1) {
                secondThread.Wait();
            } else {
                secondThread.Set();
            }
        });
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(runs[std::size_t(i)].load(), 1) << "index " << i;
        EXPECT_GE(threads.size(), 2u);
    }
    int runs = 0;
    RunInParallel(0, [&](int32_t) { ++runs; });
    EXPECT_EQ(runs, 0);
    RunInParallel(1, [&](int32_t index) {
        EXPECT_EQ(index, 0);
        ++runs;
    });
    EXPECT_EQ(runs, 1);
}

// One task throws, on a worker or on the caller, while tasks on other threads
// still run: the caller sees the exception, of its own type, only once they
// have all finished (they may be using the caller's stack), every index not
// yet started is skipped, and the pool serves the next job as before.
struct ThrowCase {
    const char* what;
    bool onCaller;
    bool outOfMemory;  // std::bad_alloc, else a std::runtime_error of our own
};

class ThrowingTask : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(ThrowingTask, ReachesTheCallerAfterEveryOtherTaskHasFinished) {
    if (!PoolHasWorkers()) GTEST_SKIP() << "one processor: the pool has no threads of its own";
    const ThrowCase c = GetParam();
    const std::thread::id caller = std::this_thread::get_id();
    constexpr int32_t kCount = 1000;
    std::atomic<int> running{0}, started{0};
    std::atomic<bool> throwerChosen{false};
    std::atomic<bool> ranAfterTheCallerCaught{false};
    Event callerEntered, workerEntered, thrown, caught;
    bool threw = false;
    try {
        RunInParallel(kCount, [&](int32_t) {
            ++running;
            ++started;
            const bool onCaller = std::this_thread::get_id() == caller;
            (onCaller ? callerEntered : workerEntered).Set();
            bool expected = false;
            if (onCaller == c.onCaller && throwerChosen.compare_exchange_strong(expected, true)) {
                // With a task of the other side running, so that it is still busy when this throws.
                (onCaller ? workerEntered : callerEntered).Wait();
                thrown.Set();
                --running;
                if (c.outOfMemory) throw std::bad_alloc();
                throw std::runtime_error("the band could not be made");
            }
            // Every other task waits for the throw, then lingers: a caller let go
            // too early would be seen to have caught the exception meanwhile.
            thrown.Wait();
            if (caught.WaitAtMost(std::chrono::milliseconds(150))) ranAfterTheCallerCaught = true;
            --running;
        });
    } catch (const std::bad_alloc&) {
        threw = true;
        EXPECT_TRUE(c.outOfMemory) << "a std::bad_alloc the task did not throw";
        EXPECT_EQ(running.load(), 0) << "a task still ran when the caller got the exception";
    } catch (const std::runtime_error& error) {
        threw = true;
        EXPECT_FALSE(c.outOfMemory);
        EXPECT_EQ(std::string(error.what()), "the band could not be made");
        EXPECT_EQ(running.load(), 0) << "a task still ran when the caller got the exception";
    }
    caught.Set();
    EXPECT_TRUE(threw) << "the exception never reached the caller";
    EXPECT_FALSE(ranAfterTheCallerCaught) << "a task ran on after the caller had caught the exception";
    EXPECT_LT(started.load(), kCount) << "the indices after the throw were not skipped";

    std::atomic<int> runs{0};
    RunInParallel(kCount, [&](int32_t) { ++runs; });
    EXPECT_EQ(runs.load(), kCount) << "the pool did not serve the next job";
}

INSTANTIATE_TEST_SUITE_P(
    Throws, ThrowingTask,
    ::testing::Values(ThrowCase{"on_a_worker_out_of_memory", false, true},
                      ThrowCase{"on_a_worker", false, false},
                      ThrowCase{"on_the_caller_out_of_memory", true, true},
                      ThrowCase{"on_the_caller", true, false}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.what); });

TEST(WorkerPool, AJobStartedInsideATaskRunsInlineOnThatTasksThread) {
    constexpr int32_t kOuter = 64, kInner = 50;
    const int32_t workersBefore = AvailableWorkers();
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(kOuter) * kInner);
    std::atomic<int> elsewhere{0}, outOfOrder{0}, notAlone{0};
    RunInParallel(kOuter, [&](int32_t outer) {
        const std::thread::id own = std::this_thread::get_id();
        if (AvailableWorkers() != 1) ++notAlone;
        int32_t expected = 0;
        RunInParallel(kInner, [&](int32_t inner) {
            ++runs[std::size_t(outer) * kInner + std::size_t(inner)];
            if (std::this_thread::get_id() != own) ++elsewhere;
            if (inner != expected++) ++outOfOrder;
        });
        // The ordered lanes too: one lane, every index delivered in order on this thread.
        int32_t delivered = 0;
        RunInParallelInOrder(
            kInner, 4,
            [&](int32_t, int32_t) {
                if (std::this_thread::get_id() != own) ++elsewhere;
            },
            [&](int32_t index) {
                if (index != delivered++) ++outOfOrder;
            });
        if (delivered != kInner) ++outOfOrder;
    });
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "inner index " << i;
    EXPECT_EQ(elsewhere.load(), 0) << "inner work left the thread of its task";
    EXPECT_EQ(outOfOrder.load(), 0);
    EXPECT_EQ(notAlone.load(), 0) << "a task was offered more workers than its own thread";
    EXPECT_EQ(AvailableWorkers(), workersBefore) << "the caller is still taken for a task";

    // An inner throw goes out through the outer job to its caller.
    EXPECT_THROW(RunInParallel(kOuter,
                               [&](int32_t outer) {
                                   RunInParallel(kInner, [&](int32_t inner) {
                                       if (outer == 7 && inner == 3) throw std::bad_alloc();
                                   });
                               }),
                 std::bad_alloc);
}

TEST(OrderedLanes, DeliverEveryIndexInOrderAndKeepEachLaneToOneIndexAtATime) {
    for (const int32_t atOnce : {1, 3, 8, 100}) {
        SCOPED_TRACE(atOnce);
        constexpr int32_t kCount = 500;
        std::vector<std::atomic<int>> worked(kCount);
        std::vector<std::atomic<bool>> laneBusy(static_cast<std::size_t>(atOnce));
        std::atomic<int> overlaps{0}, badLanes{0}, concurrentDeliveries{0}, delivering{0};
        std::vector<int32_t> delivered;
        RunInParallelInOrder(
            kCount, atOnce,
            [&](int32_t lane, int32_t index) {
                if (lane < 0 || lane >= atOnce) {
                    ++badLanes;
                    return;
                }
                if (laneBusy[std::size_t(lane)].exchange(true)) ++overlaps;
                ++worked[std::size_t(index)];
                laneBusy[std::size_t(lane)] = false;
            },
            [&](int32_t index) {
                if (delivering.fetch_add(1) != 0) ++concurrentDeliveries;
                EXPECT_EQ(worked[std::size_t(index)].load(), 1) << "delivered before its work was done";
                delivered.push_back(index);
                --delivering;
            });
        ASSERT_EQ(delivered.size(), std::size_t(kCount));
        for (int32_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(delivered[std::size_t(i)], i);
            EXPECT_EQ(worked[std::size_t(i)].load(), 1);
        }
        EXPECT_EQ(overlaps.load(), 0) << "one lane worked on two indices at once";
        EXPECT_EQ(badLanes.load(), 0);
        EXPECT_EQ(concurrentDeliveries.load(), 0);
    }
}

TEST(OrderedLanes, AThrowStopsTheLanesAndReachesTheCaller) {
    constexpr int32_t kCount = 400, kFailing = 37;
    struct Case {
        const char* what;
        bool inWork;
    };
    for (const Case c : {Case{"the work throws", true}, Case{"the delivery throws", false}}) {
        SCOPED_TRACE(c.what);
        std::mutex deliveredMutex;
        std::vector<int32_t> delivered;
        std::atomic<int> worked{0};
        std::atomic<bool> ranAfterTheCallerCaught{false};
        Event thrown, caught;
        EXPECT_THROW(RunInParallelInOrder(
                         kCount, 4,
                         [&](int32_t, int32_t index) {
                             ++worked;
                             if (c.inWork && index == kFailing) {
                                 thrown.Set();
                                 throw std::runtime_error("no band");
                             }
                             // Work after the throw lingers: a caller let go too early would be seen.
                             if (thrown.IsSet() && caught.WaitAtMost(std::chrono::milliseconds(150)))
                                 ranAfterTheCallerCaught = true;
                         },
                         [&](int32_t index) {
                             {
                                 std::lock_guard<std::mutex> lock(deliveredMutex);
                                 delivered.push_back(index);
                             }
                             if (!c.inWork && index == kFailing) {
                                 thrown.Set();
                                 throw std::runtime_error("not written");
                             }
                         }),
                     std::runtime_error);
        caught.Set();
        EXPECT_FALSE(ranAfterTheCallerCaught) << "a lane worked on after the caller had caught the exception";
        // What went out is the start of the stream, in order, and never passes the failure.
        for (std::size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], int32_t(i));
        if (c.inWork) {
            EXPECT_LE(delivered.size(), std::size_t(kFailing));
            EXPECT_LT(worked.load(), kCount) << "the lanes went on to the end";
        } else {
            EXPECT_EQ(delivered.size(), std::size_t(kFailing) + 1) << "a delivery after the one that threw";
        }
    }
}

}  // namespace
