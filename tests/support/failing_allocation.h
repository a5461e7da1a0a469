#pragma once
// Out of memory on demand: while one of these lives, the calling thread's
// allocations through operator new are counted and the one numbered `allowed`
// (0: the next) throws std::bad_alloc, as an allocation the system refuses
// does. Other threads are never touched. Link failing_allocation.cpp into the
// test program: it replaces the global operator new and delete.

#include <cstddef>

namespace testsupport {

class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t allowed);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the allocation was refused: false when fewer were made.
    bool Refused() const;
};

}  // namespace testsupport
