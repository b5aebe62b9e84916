/*
 * Replaces the global operator new and delete, and with glibc also malloc, calloc, realloc, free
 * and the pthread lock functions, so that each call bumps per-thread counters and then forwards to
 * the real allocator or lock. Counting happens only while activeCounters is positive on the
 * calling thread; AllocationCounter raises it and snapshots the counters so that its getters
 * return differences. AllocationFailure arms allocationsBeforeFailure, which allocateOrThrow
 * counts down on each operator new until one throws. Every path through operator new and malloc
 * ends in glibc's internal allocator or std::malloc, so no allocation is counted twice.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <cstring>
#include <new>

// With glibc the runner also counts malloc and the pthread locks: malloc, calloc, realloc and free are
// replaced (forwarding to glibc's own allocator, so memory from either side may be freed by the other),
// and the lock functions are interposed (forwarding to glibc's through dlsym's RTLD_NEXT). Under
// AddressSanitizer or ThreadSanitizer, which interpose those functions themselves, only operator new
// and delete are counted, so the sanitizers keep seeing every allocation and every lock.
#if defined(__GLIBC__) && __SIZEOF_POINTER__ == 8 && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define VANTRO_COUNT_MALLOC_AND_LOCKS 1
    #include <atomic>
    #include <dlfcn.h>
    #include <pthread.h>
#else
    // Without glibc, or under a sanitizer, only the operator new and delete replacements below are
    // compiled.
    #define VANTRO_COUNT_MALLOC_AND_LOCKS 0
#endif

#if defined(__SANITIZE_ADDRESS__)
    #include <sanitizer/lsan_interface.h>
#endif

namespace
{
    // Plain thread-local integers: reading and writing them allocates nothing and calls nothing.
    thread_local int activeCounters = 0;
    // These only grow; counters read differences from their snapshots, so they are never reset.
    thread_local std::int64_t allocationCount = 0;
    thread_local std::int64_t deallocationCount = 0;
    thread_local std::int64_t lockCount = 0;

    // The operator news still to succeed before one fails; negative: none fails.
    thread_local std::int64_t allocationsBeforeFailure = -1;
    thread_local bool allocationFailed = false;

    void noteAllocation() noexcept
    {
        if (activeCounters > 0)
            ++allocationCount;
    }

    void noteDeallocation (const void* pointer) noexcept
    {
        if (pointer != nullptr && activeCounters > 0)
            ++deallocationCount;
    }

    // Marked maybe_unused because only the interposed lock functions call it, and they exist only
    // when VANTRO_COUNT_MALLOC_AND_LOCKS is set.
    [[maybe_unused]] void noteLock() noexcept
    {
        if (activeCounters > 0)
            ++lockCount;
    }
} // namespace

#if VANTRO_COUNT_MALLOC_AND_LOCKS
extern "C"
{
    // glibc's internal entry points, which the replaced malloc family calls so that it does not
    // call itself.
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void __libc_free (void*) noexcept;
}
#endif

namespace
{
    void* rawAllocate (std::size_t size) noexcept
    {
#if VANTRO_COUNT_MALLOC_AND_LOCKS
        // Calling __libc_malloc rather than malloc keeps one operator new from counting as both a
        // new and a malloc.
        return __libc_malloc (size);
#else
        return std::malloc (size);
#endif
    }

    void* rawAllocateAligned (std::size_t size, std::size_t alignment) noexcept
    {
        void* pointer = nullptr;
        // posix_memalign requires an alignment that is a multiple of sizeof(void*), so smaller
        // requests are raised to it; its memory may be freed with free, which lets release serve
        // every form.
        return posix_memalign (&pointer, alignment < sizeof (void*) ? sizeof (void*) : alignment, size) == 0 ? pointer : nullptr;
    }

    void rawFree (void* pointer) noexcept
    {
#if VANTRO_COUNT_MALLOC_AND_LOCKS
        __libc_free (pointer);
#else
        std::free (pointer);
#endif
    }

    // operator new's contract: retry through the new-handler, throw std::bad_alloc when there is none.
    void* allocateOrThrow (std::size_t size, std::size_t alignment)
    {
        // Counted before the failure check, so the injected failure also shows up in
        // allocations().
        noteAllocation();

        // Worked example with allocationsBeforeFailure at 1: the first call sees 1, decrements to
        // 0 and allocates; the second sees 0, decrements to -1 and throws; later calls see -1 and
        // never fail again.
        if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        {
            allocationFailed = true;
            throw std::bad_alloc();
        }

        // malloc(0) may return null, which the loop below would treat as exhaustion; requesting
        // one byte keeps zero-size allocations distinct and non-null.
        if (size == 0)
            size = 1;

        for (;;)
        {
            // An alignment of 0 marks the forms without std::align_val_t.
            if (auto* pointer = alignment == 0 ? rawAllocate (size) : rawAllocateAligned (size, alignment))
                return pointer;

            // A new-handler may free memory and return, so the allocation is retried; with no
            // handler the loop ends by throwing.
            if (auto handler = std::get_new_handler())
                handler();
            else
                throw std::bad_alloc();
        }
    }

    void* allocateOrNull (std::size_t size, std::size_t alignment) noexcept
    {
        try
        {
            return allocateOrThrow (size, alignment);
        }
        catch (...)
        {
            // Catches both the injected failure and anything a new-handler throws, so the nothrow
            // forms return null in either case.
            return nullptr;
        }
    }

    void release (void* pointer) noexcept
    {
        // Null pointers are forwarded but never counted.
        noteDeallocation (pointer);
        rawFree (pointer);
    }

    std::size_t alignmentOf (std::align_val_t alignment) noexcept { return static_cast<std::size_t> (alignment); }
} // namespace

//==============================================================================
AllocationCounter::AllocationCounter() noexcept
    : allocationsAtStart (allocationCount)
    , deallocationsAtStart (deallocationCount)
    , locksAtStart (lockCount)
{
    // The snapshot is taken before counting is switched on, so a nested counter starts from the
    // outer counter's current totals and the outer counter still sees everything the inner one
    // counts.
    ++activeCounters;
}

AllocationCounter::~AllocationCounter() { --activeCounters; }

std::int64_t AllocationCounter::allocations() const noexcept { return allocationCount - allocationsAtStart; }
std::int64_t AllocationCounter::deallocations() const noexcept { return deallocationCount - deallocationsAtStart; }
std::int64_t AllocationCounter::locks() const noexcept { return lockCount - locksAtStart; }
// Fixed when this file is compiled, not detected at run time.
bool AllocationCounter::countsMallocAndLocks() noexcept { return VANTRO_COUNT_MALLOC_AND_LOCKS != 0; }

//==============================================================================
AllocationFailure::AllocationFailure (std::int64_t allocationsToAllow) noexcept
{
    // Setting allocationFailed to false makes happened() describe only this object's lifetime.
    allocationsBeforeFailure = allocationsToAllow;
    allocationFailed = false;
#if defined(__SANITIZE_ADDRESS__)
    // Leak reports stay off on this thread until the destructor calls __lsan_enable, so the pair
    // must not be split across threads.
    __lsan_disable();
#endif
}

AllocationFailure::~AllocationFailure()
{
    // Disarms any failure that has not fired yet; allocationFailed keeps its value until the next
    // AllocationFailure.
    allocationsBeforeFailure = -1;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

bool AllocationFailure::happened() const noexcept { return allocationFailed; }

//==============================================================================
// The replaceable global allocation functions, every form.
void* operator new (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size, 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size, 0); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateOrThrow (size, alignmentOf (alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateOrThrow (size, alignmentOf (alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateOrNull (size, alignmentOf (alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateOrNull (size, alignmentOf (alignment)); }

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }

#if defined(__cpp_sized_deallocation) // the sized forms exist only where the compiler uses them
void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
#endif

#if VANTRO_COUNT_MALLOC_AND_LOCKS
//==============================================================================
// The C allocator, as glibc allows an application to replace it.
    #define VANTRO_INTERPOSED extern "C" __attribute__ ((visibility ("default")))

// Default visibility lets the dynamic linker bind calls from shared libraries to these definitions
// instead of glibc's.
VANTRO_INTERPOSED void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

VANTRO_INTERPOSED void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

VANTRO_INTERPOSED void* realloc (void* pointer, std::size_t size) noexcept
{
    noteAllocation();
    // Each realloc counts as one allocation whether it grows, shrinks or moves the block; freeing
    // the old block inside it is not counted.
    return __libc_realloc (pointer, size);
}

VANTRO_INTERPOSED void free (void* pointer) noexcept
{
    // As with operator delete, free(nullptr) is not counted.
    noteDeallocation (pointer);
    __libc_free (pointer);
}

//==============================================================================
// The pthread locks: counted, then handed to glibc's own functions.
namespace
{
    // Looks up the definition after this object in symbol order, normally glibc's, and caches it;
    // two threads racing on an empty cache both store the lookup result.
    template <typename Function>
    Function nextDefinition (std::atomic<void*>& cache, const char* name) noexcept
    {
        auto* symbol = cache.load (std::memory_order_acquire);

        if (symbol == nullptr)
        {
            symbol = dlsym (RTLD_NEXT, name);
            cache.store (symbol, std::memory_order_release);
        }

        Function function;
        // memcpy converts the object pointer from dlsym into a function pointer, since a direct
        // cast between the two is only conditionally supported.
        std::memcpy (&function, &symbol, sizeof (function));
        return function;
    }
} // namespace

    // Defines each interposed lock function with its own cache, and resolves the cache during
    // static initialisation so that later lock calls normally skip dlsym; the lock is counted
    // before it is attempted, so a failing trylock still counts.
    #define VANTRO_COUNTED_LOCK(name, parameters, arguments)                               \
        namespace                                                                          \
        {                                                                                  \
            std::atomic<void*> name##Definition { nullptr };                               \
            [[maybe_unused]] const bool name##Resolved =                                   \
                nextDefinition<int (*) parameters> (name##Definition, #name) != nullptr;   \
        }                                                                                  \
        VANTRO_INTERPOSED int name parameters noexcept                                     \
        {                                                                                  \
            noteLock();                                                                    \
            return nextDefinition<int (*) parameters> (name##Definition, #name) arguments; \
        }

// The functions counted are the mutex lock forms, the read-write lock forms and the spin lock.
VANTRO_COUNTED_LOCK (pthread_mutex_lock, (pthread_mutex_t * mutex), (mutex))
VANTRO_COUNTED_LOCK (pthread_mutex_trylock, (pthread_mutex_t * mutex), (mutex))
VANTRO_COUNTED_LOCK (pthread_mutex_timedlock, (pthread_mutex_t * mutex, const timespec* time), (mutex, time))
VANTRO_COUNTED_LOCK (pthread_mutex_clocklock, (pthread_mutex_t * mutex, clockid_t clock, const timespec* time), (mutex, clock, time))
VANTRO_COUNTED_LOCK (pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))
VANTRO_COUNTED_LOCK (pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))
VANTRO_COUNTED_LOCK (pthread_rwlock_tryrdlock, (pthread_rwlock_t * lock), (lock))
VANTRO_COUNTED_LOCK (pthread_rwlock_trywrlock, (pthread_rwlock_t * lock), (lock))
VANTRO_COUNTED_LOCK (pthread_spin_lock, (pthread_spinlock_t * lock), (lock))
#endif
