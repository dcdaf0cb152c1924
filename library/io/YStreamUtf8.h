// UTF-8 bytes of a text for the streams: the bytes of an 8-bit literal widened (each byte is the
// character of its value), UTF-16 with surrogate pairs as four bytes and unpaired surrogates left
// out.
#pragma once

#include "core/YString.h"

#include <string>

namespace YStreamDetail
{
std::string ToUtf8Bytes(const YString& text);
}
