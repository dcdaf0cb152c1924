// Shared by the text codecs and the text reader and writer; not for other callers.
#pragma once

#include <cstdint>

class YTextCodec;

namespace YTextCodecDetail
{
// The buffer size of a text reader or writer: at least one byte, two for UTF-16 (a unit is
// stored whole), and within the 32-bit byte counts.
int64_t TextBufferSize(const YTextCodec* codec, int64_t requested);
}
