#include "modules/YBuiltModules.h"

#include "engine/YModuleRegistry.h"
#include "modules/YDynamics.h"
#include "modules/YLisquell.h"
#include "modules/YSaturator.h"
#include "modules/YSaturatorMB.h"
#include "modules/YVelmora.h"
#include "modules/ratio/YRatio.h"
#include "modules/ratio/YRatioMB.h"

void YRegisterBuiltModules()
{
    YModuleRegistry::SetBuiltModuleFactory("Velmora", &YVelmora::Create);
    YModuleRegistry::SetBuiltModuleFactory("VolPan", &YLisquell::Create);
    YModuleRegistry::SetBuiltModuleFactory("Ratio", &YRatio::Create);
    YModuleRegistry::SetBuiltModuleFactory("RatioMB", &YRatioMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("Dynamics", &YDynamics::Create);
    YModuleRegistry::SetBuiltModuleFactory("DynEx", &YDynamics::CreateEx);
    YModuleRegistry::SetBuiltModuleFactory("Saturator", &YSaturator::Create);
    YModuleRegistry::SetBuiltModuleFactory("SatMB", &YSaturatorMB::Create);
}
