// A fixed pattern found in many texts without regard to accents and, unless asked, to the case of
// A..Z.
//
// The pattern is prepared once: accent-folded, case-folded for a case-insensitive search and
// narrowed to 8-bit bytes, with a skip table of 256 shifts. Find then runs Sunday's quick search
// (the Boyer-Moore-Horspool variant that shifts by the character just after the window), folding
// each text character it looks at the same way. A built search is read only, so several threads
// may use one at once.
#pragma once

#include "core/YBuffer.h"
#include "core/YString.h"

#include <cstdint>

class YStringSearch
{
public:
    YStringSearch(const YString& pattern, bool caseSensitive);

    // The index of the first match at or after start (a negative start counts as 0), or -1. An
    // empty pattern matches at start while start lies within the text or at its end.
    int32_t Find(const YString& text, int32_t start) const;

    // The prepared pattern bytes.
    const YBuffer& GetPattern() const { return m_Pattern; }
    bool IsCaseSensitive() const { return m_CaseSensitive; }

private:
    template <class Char>
    int32_t FindIn(const Char* text, int32_t length, int32_t start) const;

    bool m_CaseSensitive;
    YBuffer m_Pattern;
    int32_t m_Skip[256];
};
