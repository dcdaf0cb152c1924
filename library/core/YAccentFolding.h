// Accent-blind comparisons that keep case: accented characters (from U+00C0 up, and 8-bit bytes
// from 0xC0 up) compare as their base letters; 'E' and 'e' still differ. Over at most n
// characters of zero-terminated texts; the result is the difference of the first two folded
// characters that differ (as unsigned 16-bit codes), else 0.
#pragma once

#include <cstdint>

int32_t CompareNoAccentNarrow(const char* a, const char* b, int32_t n);
int32_t CompareNoAccentNarrowWide(const char* a, const char16_t* b, int32_t n);
int32_t CompareNoAccentWideNarrow(const char16_t* a, const char* b, int32_t n);
int32_t CompareNoAccentWide(const char16_t* a, const char16_t* b, int32_t n);
