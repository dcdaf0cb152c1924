#include "modules/YBuiltModules.h"

#include "engine/YModuleRegistry.h"
#include "modules/YBandPass.h"
#include "modules/YVelmora.h"
#include "modules/YVibrato.h"
#include "modules/YVibratoMB.h"
#include "modules/delay/YDelayTap.h"
#include "modules/distortion/YDistortion.h"
#include "modules/distortion/YDistortionMB.h"

void YRegisterBuiltModules()
{
    YModuleRegistry::SetBuiltModuleFactory("Velmora", &YVelmora::Create);
    YModuleRegistry::SetBuiltModuleFactory("BandPass", &YBandPass::Create);
    YModuleRegistry::SetBuiltModuleFactory("Vibrato", &YVibrato::Create);
    YModuleRegistry::SetBuiltModuleFactory("VibratoMB", &YVibratoMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("DelayTap", &YDelayTap::Create);
    YModuleRegistry::SetBuiltModuleFactory("Distortion", &YDistortion::Create);
    YModuleRegistry::SetBuiltModuleFactory("DistoMB", &YDistortionMB::Create);
}
