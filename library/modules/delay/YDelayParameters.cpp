// The delay's parameters, their application and its stored settings.
#include "modules/delay/YDelay.h"

#include "modules/delay/YDelayTapEngine.h"

void YDelay::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();
}

void YDelay::ApplyParameterChanges()
{
    m_Engine->SetOffsetLineLengths(*this);
}

void YDelay::Store(const YStoreContext& context) { YAudioPlugin::Store(context); }

void YDelay::SetDelayBySync(int32_t /*tap*/) {}
