#pragma once

#include <cstdint>

/** Counts the heap allocations, frees and lock acquisitions that the calling thread makes while an
    AllocationCounter is alive.

    AllocationCounter.cpp replaces, for the whole test runner, every form of the global operator new
    and delete; with glibc it also replaces malloc, calloc, realloc and free (JUCE's HeapBlock, and so
    juce::AudioBuffer, allocates with malloc) and interposes the pthread mutex and read-write lock
    functions (which std::mutex and juce::CriticalSection use). The replacements only forward, except
    on a thread that has a counter alive: there they count as well. Other threads are never counted.
    Under AddressSanitizer or ThreadSanitizer, which intercept malloc and the locks themselves, only
    operator new and delete are counted (countsMallocAndLocks() tells).

    Put the counter around exactly the calls under test, not around their set-up:

        {
            AllocationCounter counter;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (counter.allocations(), 0);
        }

    Counters may nest; each reports what happened on its thread since it was made. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Calls of operator new (every form), malloc, calloc and realloc. */
    std::int64_t allocations() const noexcept;

    /** Calls of operator delete (every form) and free with a non-null pointer. */
    std::int64_t deallocations() const noexcept;

    /** Calls of pthread_mutex_lock, _trylock and _timedlock and of the read-write lock's lock functions. */
    std::int64_t locks() const noexcept;

    /** True where malloc and the pthread locks are counted (glibc, no sanitizer); operator new and
        delete always are. */
    static bool countsMallocAndLocks() noexcept;

private:
    std::int64_t allocationsAtStart, deallocationsAtStart, locksAtStart;
};
