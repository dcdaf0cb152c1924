#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// The C heap functions as the linker leaves them under --wrap (see CMakeLists.txt): calls from
// the framework's static libraries and the tests go to the __wrap_ forms below, which count.
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** block, std::size_t alignment, std::size_t size);
}

namespace
{
// Plain thread-locals: the replaced operator new must not allocate to reach its counters.
thread_local int64_t t_allocations = 0;
thread_local int t_active = 0;
// The allocation failure of this thread: -1 none, otherwise the throwing allocations that still
// succeed before one throws.
thread_local int64_t t_failAfter = -1;

void Note()
{
    if (t_active > 0)
        ++t_allocations;
}

void* Allocate(std::size_t size, std::size_t alignment)
{
    Note();
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = __real_malloc(size);
    else if (__real_posix_memalign(&p, alignment, size) != 0)
        p = nullptr;
    return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (t_failAfter == 0)
    {
        t_failAfter = -1;
        throw std::bad_alloc();
    }
    if (t_failAfter > 0)
        --t_failAfter;
    void* p = Allocate(size, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

AllocationCounter::AllocationCounter() : start_(t_allocations)
{
    ++t_active;
}

AllocationCounter::~AllocationCounter()
{
    --t_active;
}

int64_t AllocationCounter::Count() const
{
    return t_allocations - start_;
}

AllocationFailure::AllocationFailure(int64_t after)
{
    t_failAfter = after;
}

AllocationFailure::~AllocationFailure()
{
    t_failAfter = -1;
}

extern "C" {
void* __wrap_malloc(std::size_t size)
{
    Note();
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size)
{
    Note();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size)
{
    Note();
    return __real_realloc(block, size);
}
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size)
{
    Note();
    return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    Note();
    return __real_posix_memalign(block, alignment, size);
}
}

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t al)
{
    return AllocateOrThrow(size, std::size_t(al));
}
void* operator new[](std::size_t size, std::align_val_t al)
{
    return AllocateOrThrow(size, std::size_t(al));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(al));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
