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

/** Makes one operator new on the calling thread throw std::bad_alloc while it is alive: the one that
    follows `allocationsToAllow` others (0: the first). The nothrow forms return null instead.

    malloc never fails: JUCE's arrays take their storage from malloc through a HeapBlock that doesn't
    check it, so a null there ends the process inside JUCE whatever the caller does. Where JUCE does
    check (MemoryBlock, AudioBuffer), it throws the same std::bad_alloc that operator new throws here.
    Counting only operator new also makes the count the same with and without a sanitizer.

    Sweeping the count finds every allocation of a call that can fail:

        for (int allowed = 0;; ++allowed)
        {
            AllocationFailure failure (allowed);
            call();

            if (! failure.happened())
                break; // the call made fewer allocations than allowed
        }

    One may be alive on a thread at a time. Under AddressSanitizer, what the thread allocates while
    one is alive is not reported as leaked: JUCE's XML parser and value tree hold what they build in
    raw pointers, so an exception inside them leaks it. */
class AllocationFailure
{
public:
    explicit AllocationFailure (std::int64_t allocationsToAllow) noexcept;
    ~AllocationFailure();

    AllocationFailure (const AllocationFailure&) = delete;
    AllocationFailure& operator= (const AllocationFailure&) = delete;

    /** Whether the allocation failed (it fails only once). */
    bool happened() const noexcept;
};
