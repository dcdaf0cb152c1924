#include "plugin/YPluginClock.h"

#include <atomic>
#include <chrono>

namespace
{
uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<YPluginClock::Source> g_Source{&SteadyMilliseconds};
}  // namespace

uint64_t YPluginClock::Milliseconds() { return g_Source.load(std::memory_order_relaxed)(); }

YPluginClock::Source YPluginClock::SetSource(Source source)
{
    return g_Source.exchange(source ? source : &SteadyMilliseconds);
}
