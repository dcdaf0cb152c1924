// Texts that cross to a host: names shortened for a host's short fields, and 8-bit copies into the
// host's fixed buffers, never past their room. Any thread (they allocate: not for the audio road).
#pragma once

#include "core/YString.h"

#include <cstdint>

namespace YHostText
{
// Shortens a name to at most n characters: unchanged when it fits; else its words (runs of
// characters above code 32) with their first letters capitalised, joined without blanks, each cut
// to the longest common length that fits; when even one letter a word is too long, the initials
// cut to n.
YString Abbreviate(const YString& text, int32_t n);
// Copies the text as 8-bit characters (a character from 256 up becomes '?') into a host buffer of
// `capacity` bytes, cut to at most maxChars characters and to capacity - 1, with a terminating zero.
// Nothing is written when the buffer is null or has no room.
void CopyNarrow(const YString& text, char* buffer, int32_t capacity, int32_t maxChars = INT32_MAX);
// The host's 8-bit text up to its terminator, read at most `capacity` bytes far.
YString FromNarrow(const char* text, int32_t capacity);
}  // namespace YHostText
