#include "gdi/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gdi {
namespace {

// Whether this thread is running a task of the pool: a job started there runs
// inline, since waiting for the pool from inside one of its tasks would wait
// for itself.
thread_local bool insideTask = false;

class InsideTask {
public:
    InsideTask() : outer_(insideTask) { insideTask = true; }
    ~InsideTask() { insideTask = outer_; }
    InsideTask(const InsideTask&) = delete;
    InsideTask& operator=(const InsideTask&) = delete;

private:
    bool outer_;
};

// One job at a time. Workers that wake late may still hold it after the
// caller has returned; they find no index left and never touch the task.
struct Job {
    const std::function<void(int32_t)>* task = nullptr;
    int32_t count = 0;
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};  // the rest of the indices are only counted off
    int32_t unfinished = 0;           // indices not yet done, under the pool's mutex
    std::exception_ptr failure;       // the first a task threw, under the pool's mutex
};

class WorkerPool {
public:
    WorkerPool() {
        const int32_t hardware = int32_t(std::thread::hardware_concurrency());
        const int32_t wanted = std::clamp(hardware - 1, 0, 15);
        for (int32_t i = 0; i < wanted; ++i) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (...) {
                break;  // fewer threads is fine
            }
        }
    }

    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    int32_t Workers() const { return int32_t(threads_.size()) + 1; }

    void Run(int32_t count, const std::function<void(int32_t)>& task) {
        std::lock_guard<std::mutex> oneJob(runMutex_);
        auto job = std::make_shared<Job>();
        job->task = &task;
        job->count = count;
        job->unfinished = count;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            ++generation_;
        }
        wake_.notify_all();
        {
            const InsideTask inside;
            Work(*job);
        }
        std::exception_ptr failure;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Only the claimed indices are waited for, not workers still waking up.
            done_.wait(lock, [&] { return job->unfinished == 0; });
            job_.reset();
            failure = std::move(job->failure);  // a late worker's copy of the job keeps nothing of it
        }
        if (failure) std::rethrow_exception(failure);
    }

private:
    void Work(Job& job) {
        for (;;) {
            const int32_t index = job.next.fetch_add(1);
            if (index >= job.count) return;
            std::exception_ptr thrown;
            if (!job.failed) {
                try {
                    (*job.task)(index);
                } catch (...) {
                    thrown = std::current_exception();
                }
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (thrown) {
                job.failed = true;
                if (!job.failure) job.failure = std::move(thrown);
            }
            if (--job.unfinished == 0) done_.notify_all();
        }
    }

    void Serve() {
        insideTask = true;  // a worker only ever runs tasks
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (job_ && generation_ != seen); });
            if (stopping_) return;
            seen = generation_;
            const std::shared_ptr<Job> job = job_;
            lock.unlock();
            Work(*job);
            lock.lock();
        }
    }

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::shared_ptr<Job> job_;
    uint64_t generation_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

WorkerPool& Pool() {
    static WorkerPool pool;
    return pool;
}

}  // namespace

int32_t AvailableWorkers() { return insideTask ? 1 : Pool().Workers(); }

void RunInParallel(int32_t count, const std::function<void(int32_t)>& task) {
    if (count <= 1 || insideTask) {
        for (int32_t i = 0; i < count; ++i) task(i);
        return;
    }
    Pool().Run(count, task);
}

void RunInParallelInOrder(int32_t count, int32_t atOnce, const std::function<void(int32_t, int32_t)>& work,
                          const std::function<void(int32_t)>& deliver) {
    if (count <= 0) return;
    std::mutex order;
    std::vector<bool> finished(static_cast<std::size_t>(count), false);
    std::atomic<int32_t> claimed{0};
    std::atomic<bool> failed{false};
    int32_t next = 0;
    bool delivering = false;
    // Each lane takes the next index still to do until none is left.
    RunInParallel(std::clamp(atOnce, 1, count), [&](int32_t lane) {
        try {
            for (int32_t index = claimed.fetch_add(1); index < count && !failed; index = claimed.fetch_add(1)) {
                work(lane, index);
                {
                    std::lock_guard<std::mutex> lock(order);
                    finished[std::size_t(index)] = true;
                    if (delivering) continue;  // the lane delivering now takes this one too
                    delivering = true;
                }
                // Delivered outside the lock, so that the others go on working meanwhile.
                for (;;) {
                    int32_t ready = 0;
                    {
                        std::lock_guard<std::mutex> lock(order);
                        if (next == count || !finished[std::size_t(next)] || failed) {
                            delivering = false;
                            break;
                        }
                        ready = next++;
                    }
                    deliver(ready);
                }
            }
        } catch (...) {
            failed = true;  // the other lanes stop; the pool hands the exception on
            throw;
        }
    });
}

}  // namespace gdi
