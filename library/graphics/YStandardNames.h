// The fixed name lists that captions and rich text name members of: the style's standard icons
// and its size metrics. A name's position is its number; lookups ignore case and accents and
// answer -1 for a text that names no entry.
#pragma once

#include "core/YString.h"

#include <cstdint>

constexpr int32_t kStdIconCount = 138;
constexpr int32_t kStyleMetricCount = 50;
extern const char* const kStdIconNames[kStdIconCount];
extern const char* const kStyleMetricNames[kStyleMetricCount];

// Standard icon numbers the rich text's list items draw.
enum : int32_t
{
    kStdIconBullet1 = 89,
    kStdIconBullet2 = 90,
    kStdIconBullet3 = 91
};

int32_t FindStdIcon(const YString& name);
int32_t FindStyleMetric(const YString& name);
