#include "modules/YBuiltModules.h"

#include "engine/YModuleRegistry.h"
#include "modules/YBandPass.h"
#include "modules/YDynamics.h"
#include "modules/YDynamicsMB.h"
#include "modules/YLisquell.h"
#include "modules/YSaturator.h"
#include "modules/YSaturatorMB.h"
#include "modules/YVelmora.h"
#include "modules/YVibrato.h"
#include "modules/YVibratoMB.h"
#include "modules/delay/YDelayTap.h"
#include "modules/distortion/YDistortion.h"
#include "modules/distortion/YDistortionMB.h"
#include "modules/feedback/YFeedback.h"
#include "modules/ratio/YRatio.h"
#include "modules/ratio/YRatioMB.h"
#include "modules/unison/YSpectralUnison.h"

void YRegisterBuiltModules()
{
    YModuleRegistry::SetBuiltModuleFactory("Velmora", &YVelmora::Create);
    YModuleRegistry::SetBuiltModuleFactory("BandPass", &YBandPass::Create);
    YModuleRegistry::SetBuiltModuleFactory("Vibrato", &YVibrato::Create);
    YModuleRegistry::SetBuiltModuleFactory("VibratoMB", &YVibratoMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("DelayTap", &YDelayTap::Create);
    YModuleRegistry::SetBuiltModuleFactory("Distortion", &YDistortion::Create);
    YModuleRegistry::SetBuiltModuleFactory("DistoMB", &YDistortionMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("VolPan", &YLisquell::Create);
    YModuleRegistry::SetBuiltModuleFactory("Ratio", &YRatio::Create);
    YModuleRegistry::SetBuiltModuleFactory("RatioMB", &YRatioMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("Dynamics", &YDynamics::Create);
    YModuleRegistry::SetBuiltModuleFactory("DynEx", &YDynamics::CreateEx);
    YModuleRegistry::SetBuiltModuleFactory("DynMB", &YDynamicsMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("Saturator", &YSaturator::Create);
    YModuleRegistry::SetBuiltModuleFactory("SatMB", &YSaturatorMB::Create);
    YModuleRegistry::SetBuiltModuleFactory("Feedback", &YFeedback::Create);
    YModuleRegistry::SetBuiltModuleFactory("Unison", &YSpectralUnison::Create);
    YModuleRegistry::SetBuiltModuleFactory("UnisonEx", &YSpectralUnison::CreateEx);
}
