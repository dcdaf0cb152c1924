// A float block for one block of audio work that lives on the stack while small and comes from
// the scratch pool above that, so that the audio thread never allocates for it once the pool
// holds a block of the size. The block stays valid until the holder goes out of scope.
#pragma once

#include "core/YScratchPool.h"

#include <cstdint>

class YScratchFloats
{
public:
    static constexpr int32_t kStackFloats = 1024;

    YScratchFloats() = default;
    YScratchFloats(const YScratchFloats&) = delete;
    YScratchFloats& operator=(const YScratchFloats&) = delete;
    ~YScratchFloats() { YScratchPool::Release(m_Pool); }

    // n floats (32-byte aligned); the first call decides the size, later calls return the same block.
    float* Get(int32_t n)
    {
        if (!m_Data)
        {
            if (n <= kStackFloats)
                m_Data = m_Stack;
            else
            {
                m_Pool = YScratchPool::Acquire(int32_t(size_t(n) * sizeof(float)));
                m_Data = m_Pool->GetData<float>();
            }
        }
        return m_Data;
    }

private:
    alignas(32) float m_Stack[kStackFloats];
    float* m_Data = nullptr;
    YScratchBlock* m_Pool = nullptr;
};
