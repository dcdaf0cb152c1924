#include "modules/YBuiltModules.h"

#include "engine/YModuleRegistry.h"
#include "modules/YVelmora.h"
#include "modules/delay/YDelayTap.h"
#include "modules/distortion/YDistortion.h"
#include "modules/distortion/YDistortionMB.h"
#include "modules/feedback/YFeedback.h"

void YRegisterBuiltModules()
{
    YModuleRegistry::SetBuiltModuleFactory("Velmora", &YVelmora::Create);
    YModuleRegistry::SetBuiltModuleFactory("DelayTap", &YDelayTap::Create);
    YModuleRegistry::SetBuiltModuleFactory("Distortion", &YDistortion::Create);
    YModuleRegistry::SetBuiltModuleFactory("DistoMB", &YDistortionMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("Feedback", &YFeedback::Create);
}
