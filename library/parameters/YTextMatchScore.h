// How well a typed text matches a candidate (a bank name, an item): a very high score when one
// contains the other, else the sum over the candidate's words of the longest leading part of each
// word that occurs in the text. A higher score is a better match; callers keep the first
// candidate with the strictly highest score.
#pragma once

#include "core/YString.h"

#include <cstdint>

int32_t GetTextMatchScore(const YString& candidate, const YString& text);
// The largest number of leading characters of the word (count characters of source from start)
// that occur together somewhere in text, comparing ASCII letters without regard to case.
int32_t GetLongestPrefixMatch(const YString& source, int32_t start, const YString& text, int32_t count);
