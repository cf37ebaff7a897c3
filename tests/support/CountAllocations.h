// Replaces the global allocation functions of a test executable so a test can count what one thread
// allocates. Include from exactly one source file of an executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace j294test
{
inline thread_local bool countingThisThread = false;
inline std::atomic<int> allocationsWhileCounting { 0 };

/** Counts the allocations the current thread makes while it lives (other threads are left alone). */
struct CountAllocations
{
    CountAllocations()
    {
        allocationsWhileCounting = 0;
        countingThisThread = true;
    }
    ~CountAllocations() { countingThisThread = false; }
    int count() const { return allocationsWhileCounting.load(); }
};

inline void noteAllocation() noexcept
{
    if (countingThisThread)
        allocationsWhileCounting.fetch_add (1);
}
} // namespace j294test

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define J294_TEST_UNDER_ASAN 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define J294_TEST_UNDER_ASAN 1
#endif

#if defined(__GLIBC__) && ! defined(J294_TEST_UNDER_ASAN)
// JUCE's buffers (AudioBuffer, MidiBuffer, HeapBlock) take their memory with malloc, calloc and
// realloc, not with operator new, so the C allocator itself is counted; operator new reaches it too.
// The executable's definitions take the place of the C library's for every caller in the process,
// and forward to glibc's own entry points, so free stays the C library's and matches.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* p, std::size_t size);

void* malloc (std::size_t size)
{
    j294test::noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    j294test::noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    j294test::noteAllocation();
    return __libc_realloc (p, size);
}
}
#else
// AddressSanitizer owns the C allocator, so only operator new can be counted here. Every form that
// allocates with malloc is paired with a delete that frees, so sanitizers see matching calls; the
// aligned forms stay the runtime's own.
namespace j294test
{
inline void* countedAllocation (std::size_t size)
{
    noteAllocation();
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace j294test

void* operator new (std::size_t size) { return j294test::countedAllocation (size); }
void* operator new[] (std::size_t size) { return j294test::countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return j294test::countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return j294test::countedAllocation (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// The sized forms must be replaced too (a sanitizer's own would see a mismatch); <new> declares
// them only when sized deallocation is on, so they are declared here first.
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
#endif
