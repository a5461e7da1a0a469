#pragma once
// A few threads kept for large pixel jobs (resampling, turning, compressing
// or encoding a frame), so that a job does not pay for starting threads each
// time. One pool serves every such job in the process.

#include <cstdint>
#include <functional>

namespace gdi {

// The number of bands a job may be split into: the pool's threads plus the
// caller; 1 inside a task, where any inner job runs on the task's own thread.
int32_t AvailableWorkers();

// Runs task(index) for every index in [0, count) on the pool and the calling
// thread, and returns when all have finished. A task may throw: indices not
// yet started are then skipped, and the first exception is rethrown here once
// no thread runs a task any more, so a task may use the caller's stack. A task
// that calls RunInParallel itself has that inner job run inline, in order.
void RunInParallel(int32_t count, const std::function<void(int32_t)>& task);

// Runs work(lane, index) for every index in [0, count) on atOnce lanes, each
// lane one index at a time (lane in [0, atOnce): what a lane keeps between
// its indices is its own), and hands each finished index to deliver(index)
// in the order of the indices, one call at a time, on whichever thread
// finished the work that made it next: a stream can go out band by band
// while later bands are still being made. When either throws, the lanes stop
// at their next step (an index made meanwhile may still be delivered), and the
// exception reaches the caller as RunInParallel's does.
void RunInParallelInOrder(int32_t count, int32_t atOnce, const std::function<void(int32_t, int32_t)>& work,
                          const std::function<void(int32_t)>& deliver);

}  // namespace gdi
