#include "platform/ipp/IppVectorMath.h"

#include "platform/ipp/IppCpu.h"

#include <initializer_list>

namespace IppVectorMath
{
const Kernels* GetBuild(Build build)
{
    const IppCpu::Features& f = IppCpu::GetFeatures();
    switch (build)
    {
    case Build::kSSE2:
        return &kIppVectorMathSse2;  // every x86-64 processor has SSE2
    case Build::kAVX2:
        return IppCpu::HasAvx2Fma(f) ? &kIppVectorMathAvx2 : nullptr;
    case Build::kAVX512:
        return IppCpu::HasAvx512F(f) ? &kIppVectorMathAvx512 : nullptr;
    }
    return nullptr;
}

const Kernels& Active()
{
    // Chosen once, thread-safely; later calls only read.
    static const Kernels& chosen = [] () -> const Kernels& {
        for (Build b : {Build::kAVX512, Build::kAVX2})
            if (const Kernels* k = GetBuild(b))
                return *k;
        return kIppVectorMathSse2;
    }();
    return chosen;
}
}  // namespace IppVectorMath
