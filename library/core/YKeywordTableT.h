// Keyword tables: each turns a text into the index of one of N fixed keywords (case and accents
// ignored), or -1. Enumerations are stored by their keyword and read back through the table.
// One static table per keyword list; it builds its hash chains once, on the first lookup.
//
//     static const char* const kModes[] = {"Normal", "Switch", "Trigger"};
//     static YKeywordTableT<3> s_Modes(kModes);
//     int32_t mode = s_Modes.Find(text);     // -1 when text is no keyword
//     node.SetAttribute(key, kModes[mode]);  // writers index the list directly
#pragma once

#include "core/YString.h"

#include <atomic>
#include <cstdint>

namespace YKeywords
{
// The lookup hash over the first `length` characters of a text (fewer when the text is shorter):
// h = 1; h ^= s * (i + 5) for each character, s being the low 8 bits of the character folded to
// its base letter and A..Z to a..z, taken as a signed byte. The empty text hashes to 1.
int32_t Hash(const char* keyword, int32_t length);
int32_t Hash(const void* chars, bool narrow, int32_t textLength, int32_t length);
template <int M>
int32_t Hash(const YStringT<M>& text, int32_t length)
{
    return Hash(text.IsNarrow() ? static_cast<const void*>(text.NarrowData()) : text.WideData(), text.IsNarrow(),
                text.GetLength(), length);
}
// Chooses the hash length and fills slot and next so that every keyword is reached from the slot
// of its hash (mod n) by following next until n.
void Build(const char* const* keywords, int32_t n, int32_t* slot, int32_t* next, int32_t& hashLength);
// Build under a process-wide lock unless `built` is already set; sets it when done.
void BuildOnce(const char* const* keywords, int32_t n, int32_t* slot, int32_t* next, int32_t& hashLength,
               std::atomic<uint8_t>& built);
// The chain walk of a built table: the index of the keyword equal to the text, or -1.
int32_t Find(const void* chars, bool narrow, int32_t textLength, const char* const* keywords, int32_t n,
             const int32_t* slot, const int32_t* next, int32_t hashLength);
}  // namespace YKeywords

template <int N>
class YKeywordTableT
{
public:
    static_assert(N >= 2, "a keyword table has at least two keywords");
    static constexpr int32_t kCount = N;

    // The keywords must live as long as the table (literals); a keyword's position is its index.
    constexpr explicit YKeywordTableT(const char* const (&keywords)[N]) : m_Keywords(keywords) {}
    YKeywordTableT(const YKeywordTableT&) = delete;
    YKeywordTableT& operator=(const YKeywordTableT&) = delete;

    // The index of the keyword equal to text without regard to case and accents, or -1. The whole
    // text must match: the hashed prefix only chooses the chain. Allocates nothing.
    template <int M>
    int32_t Find(const YStringT<M>& text)
    {
        Build();
        const void* chars = text.IsNarrow() ? static_cast<const void*>(text.NarrowData()) : text.WideData();
        return YKeywords::Find(chars, text.IsNarrow(), text.GetLength(), m_Keywords, N, m_Slots, m_Next,
                               m_HashLength);
    }

    // Runs once, before the first lookup; later calls do nothing. Safe from several threads.
    void Build()
    {
        if (m_Built.load(std::memory_order_acquire) == 0)
            YKeywords::BuildOnce(m_Keywords, N, m_Slots, m_Next, m_HashLength, m_Built);
    }

    // The keyword of an index (0..N-1), the text that writers store.
    const char* GetKeyword(int32_t index) const { return m_Keywords[index]; }
    const char* const* GetKeywords() const { return m_Keywords; }

    // The built layout (after Build): how many characters the hash reads, the keyword in each
    // slot and the slot that follows in its chain (N ends a chain).
    bool IsBuilt() const { return m_Built.load(std::memory_order_acquire) != 0; }
    int32_t GetHashLength() const { return m_HashLength; }
    int32_t GetSlot(int32_t s) const { return m_Slots[s]; }
    int32_t GetNext(int32_t s) const { return m_Next[s]; }

private:
    const char* const* m_Keywords;
    int32_t m_Slots[N] = {};
    int32_t m_Next[N] = {};
    int32_t m_HashLength = 0;
    std::atomic<uint8_t> m_Built = 0;
};
