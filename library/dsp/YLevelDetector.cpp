#include "dsp/YLevelDetector.h"

#include "core/YKeywordTableT.h"
#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

namespace
{
const char* const kReleaseTimeNames[] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const kShapeNames[] = {"Slowest", "Slow",   "Medium", "Fast",
                                   "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
YKeywordTableT<6> s_ReleaseTimeNames(kReleaseTimeNames);
YKeywordTableT<8> s_ShapeNames(kShapeNames);

// A detector mode stored as its name; the reference mode is not written, and a missing or unknown
// name (with belowOneIsDefault also the first one) loads it.
template <int N>
void StoreMode(const YStoreContext& context, const char* key, int32_t& mode, int32_t fallback,
               const char* const (&names)[N], YKeywordTableT<N>& table, bool belowOneIsDefault)
{
    YStoreAttributes::NamedItem(
        context, key, mode, N, [&](int32_t i) { return names[i]; },
        [&](const YString& text) { return table.Find(text); }, mode != fallback, fallback, fallback);
    if (!context.IsStoring() && belowOneIsDefault && mode < 1) mode = fallback;
}
}  // namespace

void YLevelDetector::SetDefaults()
{
    Attack = 0.001;
    Floor = 0.0;
    Release = 0.01;
    ReleaseMin = 0.0;
    AutoReleaseSpeed = 0.1;
    Threshold = 0.3;
    RMSLength = 0.0;
    PeakHold = 0.0;
    TrueRMS = true;
    TrueHold = true;
    LimitLevel = false;
    ReleaseTimeMode = YLevelDetectorModes::kManual;
    AttackMode = YLevelDetectorModes::kFast;
    ReleaseMode = YLevelDetectorModes::kFast;
}

void YLevelDetector::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    Double(context, "Attack", Attack, 0.001);
    Double(context, "Release", Release, 0.01);
    Double(context, "ReleaseMin", ReleaseMin, 0.0);
    Double(context, "AutoReleaseSpeed", AutoReleaseSpeed, 0.1);
    Double(context, "Threshold", Threshold, 0.3);
    Double(context, "RMSLength", RMSLength, 0.0);
    Double(context, "PeakHold", PeakHold, 0.0);
    // The reference values of a missing key, not the defaults: a stored set without "TrueHold"
    // loads true hold off.
    Bool(context, "TrueRMS", TrueRMS, true, !TrueRMS);
    Bool(context, "TrueHold", TrueHold, false, TrueHold);
    Bool(context, "LimitLevel", LimitLevel, false, LimitLevel);
    StoreMode(context, "ReleaseTimeMode", ReleaseTimeMode, YLevelDetectorModes::kManual, kReleaseTimeNames,
              s_ReleaseTimeNames, true);
    StoreMode(context, "AttackMode", AttackMode, YLevelDetectorModes::kFast, kShapeNames, s_ShapeNames, false);
    StoreMode(context, "ReleaseMode", ReleaseMode, YLevelDetectorModes::kFast, kShapeNames, s_ShapeNames, false);
}
