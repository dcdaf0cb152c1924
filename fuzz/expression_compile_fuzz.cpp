// libFuzzer target: YExpression::Compile on arbitrary text, as a stored link or value mode hands it
// over. Every input must give a tree or a YException; a tree must then evaluate against the table it
// was compiled with, to a value (any double, not a number included) and without allocating.
#include "core/YException.h"
#include "parameters/YExpression.h"
#include "parameters/YExpressionVariables.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
// Counts allocations of this program while evaluating.
thread_local bool t_Counting = false;
thread_local int64_t t_Allocations = 0;
}  // namespace

// Every form of the global operator new and delete is replaced, so that whatever form allocates a
// block (ours, the standard library's, the fuzzer's own nothrow ones), the matching form frees it
// with the same heap. Blocks aligned beyond the default stay with the runtime's own forms.
namespace
{
void* Allocate(size_t size) noexcept
{
    if (t_Counting) ++t_Allocations;
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(size_t size)
{
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    // The first byte chooses 8-bit or UTF-16 text, so that both storage kinds are parsed.
    YString text;
    if (size > 0 && (data[0] & 1) && size >= 3)
    {
        const size_t units = (size - 1) / 2;
        char16_t buffer[2048];
        for (size_t i = 0; i < units; ++i) buffer[i] = char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
        text = YString::FromUTF16(buffer, int32_t(units));
    }
    else if (size > 0)
        text = YString::FromCString(reinterpret_cast<const char*>(data + 1), int32_t(size - 1));

    YExpressionVariables variables;
    double external = 0.75;
    variables.Add("x", 0.5);
    variables.AddReference("p1", &external);
    variables.Add("mp1", 0.25);
    variables.Add("SR", 48000.0);
    try
    {
        const auto tree = YExpression::Compile(text, variables);
        t_Counting = true;
        t_Allocations = 0;
        volatile double value = tree->Evaluate(variables);
        (void)value;
        t_Counting = false;
        if (t_Allocations != 0) std::abort();
    }
    catch (const YException&)
    {
    }
    return 0;
}
