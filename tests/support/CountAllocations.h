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

inline void* countedAllocation (std::size_t size)
{
    if (countingThisThread)
        allocationsWhileCounting.fetch_add (1);
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace j294test

// Every form that allocates with malloc is paired with a delete that frees, so sanitizers see
// matching calls; the aligned forms stay the runtime's own.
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
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
