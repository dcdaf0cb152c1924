#include "modules/YBuiltModules.h"

#include "engine/YModuleRegistry.h"
#include "modules/YBandPass.h"
#include "modules/YVelmora.h"

void YRegisterBuiltModules()
{
    YModuleRegistry::SetBuiltModuleFactory("Velmora", &YVelmora::Create);
    YModuleRegistry::SetBuiltModuleFactory("BandPass", &YBandPass::Create);
}
