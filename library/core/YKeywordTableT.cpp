#include "core/YKeywordTableT.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace YKeywords
{
namespace
{
// One character's share of the hash: the low 8 bits of the folded character as a signed byte.
// Accents are folded as well as A..Z, so that a text that equals a keyword without regard to
// accents lands in that keyword's chain (keywords are ASCII, where folding accents changes nothing).
int32_t Mix(int32_t h, char16_t c, int32_t i)
{
    c = FoldCase(FoldDiacritic(c));
    const int32_t s = static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF));
    return int32_t(uint32_t(h) ^ uint32_t(s * (i + 5)));
}

int32_t SlotOf(int32_t hash, int32_t n) { return int32_t(uint32_t(hash) % uint32_t(n)); }

std::mutex& BuildLock()
{
    static std::mutex lock;
    return lock;
}
}  // namespace

int32_t Hash(const char* keyword, int32_t length)
{
    int32_t h = 1;
    for (int32_t i = 0; i < length && keyword[i] != 0; ++i) h = Mix(h, static_cast<unsigned char>(keyword[i]), i);
    return h;
}

int32_t Hash(const void* chars, bool narrow, int32_t textLength, int32_t length)
{
    const int32_t m = std::min(length, textLength);
    int32_t h = 1;
    if (narrow)
    {
        const auto* bytes = static_cast<const unsigned char*>(chars);
        for (int32_t i = 0; i < m; ++i) h = Mix(h, bytes[i], i);
    }
    else
    {
        const auto* units = static_cast<const char16_t*>(chars);
        for (int32_t i = 0; i < m; ++i) h = Mix(h, units[i], i);
    }
    return h;
}

int32_t Find(const void* chars, bool narrow, int32_t textLength, const char* const* keywords, int32_t n,
             const int32_t* slot, const int32_t* next, int32_t hashLength)
{
    for (int32_t s = SlotOf(Hash(chars, narrow, textLength, hashLength), n); s != n; s = next[s])
    {
        const int32_t index = slot[s];
        if (CompareFolded(chars, narrow, keywords[index], true, INT32_MAX, true) == 0) return index;
    }
    return -1;
}

void Build(const char* const* keywords, int32_t n, int32_t* slot, int32_t* next, int32_t& hashLength)
{
    int32_t longest = 0;
    for (int32_t k = 0; k < n; ++k) longest = std::max(longest, int32_t(std::strlen(keywords[k])));

    // The hash length: the cost of a length is the number of keywords beyond the first in their
    // bucket times the longest chain. A length whose chains are at most two long is taken at once;
    // otherwise the cheapest wins, the stored best carrying only a quarter of its length.
    std::vector<int32_t> counts(static_cast<size_t>(n), 0);
    int32_t bestValue = INT32_MAX;
    int32_t chosen = 1;
    for (int32_t q = 1; q <= longest; ++q)
    {
        std::fill(counts.begin(), counts.end(), 0);
        for (int32_t k = 0; k < n; ++k) ++counts[size_t(SlotOf(Hash(keywords[k], q), n))];
        int32_t longestChain = 0;
        int64_t occupied = 0;
        for (int32_t c : counts)
        {
            longestChain = std::max(longestChain, c);
            occupied += std::max(c, 1);
        }
        const int64_t cost = (occupied - n) * longestChain;
        if (cost + q < bestValue)
        {
            chosen = q;
            if (longestChain < 3) break;
            bestValue = int32_t(cost + q / 4);
        }
    }
    hashLength = chosen;

    // The first keyword of each bucket sits in the bucket's own slot; the others take the free
    // slots from the bottom up and are linked in right behind their bucket's slot. The free slots
    // are exactly the buckets no keyword hashes to, so chains never merge.
    for (int32_t s = 0; s < n; ++s) next[s] = n, slot[s] = -1;
    std::vector<int32_t> bucket(static_cast<size_t>(n));
    std::vector<bool> placed(size_t(n), false);
    for (int32_t k = 0; k < n; ++k)
    {
        bucket[size_t(k)] = SlotOf(Hash(keywords[k], hashLength), n);
        if (slot[bucket[size_t(k)]] < 0) slot[bucket[size_t(k)]] = k, placed[size_t(k)] = true;
    }
    int32_t free = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        if (placed[size_t(k)]) continue;
        while (slot[free] >= 0) ++free;  // n keywords fill n slots, so a free one exists
        const int32_t b = bucket[size_t(k)];
        slot[free] = k;
        next[free] = next[b];
        next[b] = free;
    }
}

void BuildOnce(const char* const* keywords, int32_t n, int32_t* slot, int32_t* next, int32_t& hashLength,
               std::atomic<uint8_t>& built)
{
    std::lock_guard<std::mutex> guard(BuildLock());
    if (built.load(std::memory_order_relaxed) != 0) return;
    Build(keywords, n, slot, next, hashLength);
    built.store(1, std::memory_order_release);
}
}  // namespace YKeywords
