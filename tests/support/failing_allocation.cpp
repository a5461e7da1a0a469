/*
 * Replaces the global operator new and delete with malloc and free, and makes one chosen
 * allocation of the calling thread fail. A FailingAllocation only sets or clears a per-thread
 * countdown; Allocate, which each form of new here calls, runs it down and throws.
 */
#include "support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

struct Countdown {
    bool armed = false;
    bool refused = false;
    std::size_t left = 0;
};

thread_local Countdown countdown;

void* Allocate(std::size_t size) {
    // With allowed = 2, two calls pass and bring left to 0, and the third throws. From then on
    // refused lets every call through, so the code that handles the error can allocate again.
    if (countdown.armed && !countdown.refused) {
        if (countdown.left == 0) {
            countdown.refused = true;
            throw std::bad_alloc();
        }
        --countdown.left;
    }
    // malloc(0) may give null; new must not.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

namespace testsupport {

FailingAllocation::FailingAllocation(std::size_t allowed) { countdown = {true, false, allowed}; }

FailingAllocation::~FailingAllocation() { countdown = {}; }

bool FailingAllocation::Refused() const { return countdown.refused; }

}  // namespace testsupport

// Every form the sanitizers also replace, so that memory never goes back by
// another family's call.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// A refusal counts here as in the throwing forms but comes back as null: an exception leaving a
// noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
