// Fixed name tables: each turns a text into the index of one of N fixed names (no case, no accent),
// or -1. One static instance per list of names; the table builds its hash chains on first lookup.
//
//     static const char* const kModeNames[] = {"Mode 1", "Mode 2"};
//     static YStaticNameTable<2> s_Modes(kModeNames);
//     int32_t mode = s_Modes.Find(text);
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <atomic>

namespace YNameTable
{
// The lookup hash over the first `prefix` characters of a text (fewer when the text is shorter).
int32_t Hash(const YString& text, int32_t prefix);
int32_t Hash(const char* name, int32_t prefix);
// Chooses the prefix and fills slots and next so that every name is reached from the slot of its
// hash (mod n) by following next until n.
void Build(const char* const* names, int32_t n, int32_t* slots, int32_t* next, int32_t& prefix);
// Build under a process-wide lock unless `built` is already set; sets it when done.
void BuildOnce(const char* const* names, int32_t n, int32_t* slots, int32_t* next, int32_t& prefix,
               std::atomic<uint8_t>& built);
int32_t Find(const YString& text, const char* const* names, int32_t n, const int32_t* slots, const int32_t* next,
             int32_t prefix);
}  // namespace YNameTable

template <int N>
class YStaticNameTable
{
public:
    static_assert(N >= 2, "a name table has at least two names");

    // The names must live as long as the table (literals); a name's position is its index.
    constexpr explicit YStaticNameTable(const char* const (&names)[N]) : m_Names(names) {}
    YStaticNameTable(const YStaticNameTable&) = delete;
    YStaticNameTable& operator=(const YStaticNameTable&) = delete;

    // The index of the name equal to text without regard to case and accents, or -1.
    int32_t Find(const YString& text)
    {
        Build();
        return YNameTable::Find(text, m_Names, N, m_Slots, m_Next, m_Prefix);
    }

    // Runs once, before the first lookup; later calls do nothing. Safe from several threads.
    void Build()
    {
        if (m_Built.load(std::memory_order_acquire) == 0)
            YNameTable::BuildOnce(m_Names, N, m_Slots, m_Next, m_Prefix, m_Built);
    }

    const char* const* m_Names;
    int32_t m_Slots[N] = {};
    int32_t m_Next[N] = {};
    int32_t m_Prefix = 0;
    std::atomic<uint8_t> m_Built = 0;
};

using YKeywordTable = YStaticNameTable<8>;
