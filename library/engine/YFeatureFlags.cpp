#include "engine/YFeatureFlags.h"

#include "core/YHashedKey.h"
#include "io/YDataTreeNode.h"

#include <cstddef>

namespace
{
struct FlagKey
{
    const char* key;
    uint8_t YFeatureFlags::* flag;
    int32_t YFeatureFlags::* count;
};

#define FLAG(name) {#name, &YFeatureFlags::name, nullptr}
#define COUNT(name) {#name, nullptr, &YFeatureFlags::name}
const FlagKey kKeys[] = {
    FLAG(OscAutomateStepSequencer),  FLAG(OscAutomateCustomShape),     FLAG(OscAutomateTransform),
    FLAG(OscAutomateShapeHarmonics), FLAG(OscAutomateHarmonics),       FLAG(ModulatorAutomateShape),
    COUNT(ModularExMods),            COUNT(ModularExMPs),              FLAG(FreeformEqAutomateShape),
    FLAG(DynamicsAutomateCustomShape), FLAG(DynamicsAutomateEq),       FLAG(HalvernAutomateTaps),
    FLAG(HalvernAutomateMPRanges),   FLAG(OstrelAutomateMPRanges),     FLAG(OstrelAutomateFollowerEq),
    FLAG(OstrelAutomateFollowerTransform), COUNT(OstrelModulators),    COUNT(HalvernModulators),
    FLAG(SpectralDynamicsAutomateShapes), FLAG(TransientAutomateShapes), FLAG(TransformerAutomateShapes),
};
#undef FLAG
#undef COUNT
}  // namespace

void YFeatureFlags::Read(YDataTreeNode& root)
{
    const YFeatureFlags defaults;
    for (const FlagKey& k : kKeys)
    {
        const YHashedKey key = YHashedKey::FromLiteral(k.key);
        const bool present = root.HasAttribute(key);
        if (k.flag)
            this->*k.flag = present ? uint8_t(root.GetCachedAttribute().AsInt()) : defaults.*k.flag;
        else
            this->*k.count = present ? root.GetCachedAttribute().AsInt() : defaults.*k.count;
    }
}
