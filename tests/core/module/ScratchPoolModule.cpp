// A loadable module with its own copy of the framework core, for watching the scratch pool being
// set up when a library loads and torn down when it unloads.
#include "core/YScratchPool.h"

#include <vector>

namespace
{
int32_t s_LoadTimeFreeCount = -1;

// Stands for any static initialiser of the library that borrows scratch memory. It is linked
// before the framework's own objects, so it runs before the pool's file is initialised.
struct LoadTimeUser
{
    LoadTimeUser()
    {
        {
            YScratchHolder holder(1000);
            holder.Get<char>()[999] = 1;
        }
        s_LoadTimeFreeCount = YScratchPool::GetFreeCount(1);
    }
} s_LoadTimeUser;
}  // namespace

extern "C"
{
int32_t ScratchModuleLoadTimeFreeCount() { return s_LoadTimeFreeCount; }

int32_t ScratchModuleFreeCount(int32_t sizeClass) { return YScratchPool::GetFreeCount(sizeClass); }

// Fills each class list with `perClass` blocks and the big-block list with one of `bigBytes`.
void ScratchModuleFill(int32_t perClass, int32_t bigBytes)
{
    std::vector<YScratchBlock*> taken;
    for (int32_t c = 0; c < YScratchPool::kClassCount; ++c)
        for (int32_t i = 0; i < perClass; ++i) taken.push_back(YScratchPool::Acquire(YScratchPool::ClassSize(c)));
    taken.push_back(YScratchPool::Acquire(bigBytes));
    for (YScratchBlock*& block : taken) YScratchPool::Release(block);
}
}
