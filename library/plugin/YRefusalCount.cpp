#include "plugin/YRefusalCount.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YString.h"

int64_t YRefusalCount::Report(const char* queue)
{
    const int64_t refused = m_Refused.load(std::memory_order_relaxed);
    int64_t reported = m_Reported.load(std::memory_order_relaxed);
    // The reported part only grows: a reporter that read an older total leaves it alone.
    do
    {
        if (refused <= reported) return 0;
    } while (!m_Reported.compare_exchange_weak(reported, refused, std::memory_order_relaxed));
    const int64_t fresh = refused - reported;
    YCatchConvention("YRefusalCount::Report", [&] {
        YDebugLog(YFormat(YString("{0}: {1} entries refused, no room left"))
                      .AddString(YString::FromCString(queue))
                      .AddInteger(fresh)
                      .GetText());
    });
    return fresh;
}
