#include "modules/YBuiltModules.h"

#include "engine/YModuleRegistry.h"
#include "modules/YBandPass.h"
#include "modules/YVelmora.h"
#include "modules/YVibrato.h"
#include "modules/YVibratoMB.h"

void YRegisterBuiltModules()
{
    YModuleRegistry::SetBuiltModuleFactory("Velmora", &YVelmora::Create);
    YModuleRegistry::SetBuiltModuleFactory("BandPass", &YBandPass::Create);
    YModuleRegistry::SetBuiltModuleFactory("Vibrato", &YVibrato::Create);
    YModuleRegistry::SetBuiltModuleFactory("VibratoMB", &YVibratoMB::Create);
}
