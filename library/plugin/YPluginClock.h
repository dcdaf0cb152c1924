// The millisecond clock of the instance core: monotonic, and replaceable so that tests can move
// time (block times, automation gesture ages).
#pragma once

#include <cstdint>

namespace YPluginClock
{
using Source = uint64_t (*)();

// Milliseconds from an arbitrary start; never goes back.
uint64_t Milliseconds();
// Replaces the source (null: the steady system clock) and returns the previous one.
Source SetSource(Source source);
}  // namespace YPluginClock
