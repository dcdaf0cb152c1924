// The names of the multiband container's crossover slopes and crossover types as its settings
// store them, with their case-insensitive look-up.
#pragma once

#include "core/YString.h"

#include <cstdint>

namespace YCrossoverNames
{
constexpr int32_t kSlopeCount = 8;
constexpr int32_t kTypeCount = 14;
extern const char* const kSlopes[kSlopeCount];
extern const char* const kTypes[kTypeCount];

// The index of the slope ("CrossoverMode") or type ("CrossoverType") name, or -1.
int32_t FindSlope(const YString& text);
int32_t FindType(const YString& text);
}  // namespace YCrossoverNames
