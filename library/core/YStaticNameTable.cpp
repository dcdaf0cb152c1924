#include "core/YStaticNameTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace YNameTable
{
namespace
{
// One character's share of the hash: the low 8 bits of the folded character as a signed byte.
// Accents are folded as well as A..Z, so that a text that equals a name without regard to accents
// lands in that name's chain (names are ASCII, where folding accents changes nothing).
int32_t Mix(int32_t h, char16_t c, int32_t i)
{
    c = FoldCase(FoldDiacritic(c));
    const int32_t s = static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF));
    return h ^ (s * (i + 5));
}

int32_t SlotOf(int32_t hash, int32_t n) { return int32_t(uint32_t(hash) % uint32_t(n)); }

std::mutex& BuildLock()
{
    static std::mutex lock;
    return lock;
}
}  // namespace

int32_t Hash(const char* name, int32_t prefix)
{
    int32_t h = 1;
    for (int32_t i = 0; i < prefix && name[i] != 0; ++i) h = Mix(h, static_cast<unsigned char>(name[i]), i);
    return h;
}

int32_t Hash(const YString& text, int32_t prefix)
{
    const int32_t m = std::min(prefix, text.GetLength());
    int32_t h = 1;
    for (int32_t i = 0; i < m; ++i) h = Mix(h, text[i], i);
    return h;
}

int32_t Find(const YString& text, const char* const* names, int32_t n, const int32_t* slots, const int32_t* next,
             int32_t prefix)
{
    const void* chars = text.IsNarrow() ? static_cast<const void*>(text.NarrowData()) : text.WideData();
    for (int32_t slot = SlotOf(Hash(text, prefix), n); slot != n; slot = next[slot])
    {
        const int32_t index = slots[slot];
        if (CompareFolded(chars, text.IsNarrow(), names[index], true, INT32_MAX, true) == 0) return index;
    }
    return -1;
}

void Build(const char* const* names, int32_t n, int32_t* slots, int32_t* next, int32_t& prefix)
{
    int32_t longest = 0;
    for (int32_t k = 0; k < n; ++k) longest = std::max(longest, int32_t(std::strlen(names[k])));

    // (1) The shortest prefix that spreads the names well enough: the cost of a prefix is the number
    // of empty buckets times the longest chain. Chains of at most two are taken at once.
    std::vector<int32_t> counts(static_cast<size_t>(n), 0);
    int32_t bestValue = INT32_MAX;
    int32_t chosen = 1;
    for (int32_t t = 1; t <= longest; ++t)
    {
        std::fill(counts.begin(), counts.end(), 0);
        for (int32_t k = 0; k < n; ++k) ++counts[size_t(SlotOf(Hash(names[k], t), n))];
        int32_t longestChain = 0;
        int64_t occupied = 0;
        for (int32_t c : counts)
        {
            longestChain = std::max(longestChain, c);
            occupied += std::max(c, 1);
        }
        const int64_t cost = (occupied - n) * longestChain;
        if (cost + t < bestValue)
        {
            chosen = t;
            if (longestChain < 3) break;
            bestValue = int32_t(cost + t / 4);
        }
    }
    prefix = chosen;

    // (2)-(4) The first name of each bucket sits in the bucket's own slot; the others take the free
    // slots from the bottom up and are linked in right behind their bucket's slot.
    for (int32_t s = 0; s < n; ++s) next[s] = n, slots[s] = -1;
    std::vector<int32_t> bucket(static_cast<size_t>(n));
    std::vector<bool> placed(size_t(n), false);
    for (int32_t k = 0; k < n; ++k)
    {
        bucket[size_t(k)] = SlotOf(Hash(names[k], prefix), n);
        if (slots[bucket[size_t(k)]] < 0) slots[bucket[size_t(k)]] = k, placed[size_t(k)] = true;
    }
    int32_t free = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        if (placed[size_t(k)]) continue;
        while (slots[free] >= 0) ++free;  // n names fill n slots, so a free one exists
        const int32_t b = bucket[size_t(k)];
        slots[free] = k;
        next[free] = next[b];
        next[b] = free;
    }
}

void BuildOnce(const char* const* names, int32_t n, int32_t* slots, int32_t* next, int32_t& prefix,
               std::atomic<uint8_t>& built)
{
    std::lock_guard<std::mutex> guard(BuildLock());
    if (built.load(std::memory_order_relaxed) != 0) return;
    Build(names, n, slots, next, prefix);
    built.store(1, std::memory_order_release);
}
}  // namespace YNameTable
