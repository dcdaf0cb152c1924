#include "plugin/YHostInstanceServices.h"

#include "plugin/YAudioPlugin.h"

void YHostInstanceServices::SetBypassFromHost(bool bypass) { GetServedInstance().SetBypass(bypass); }

void YHostInstanceServices::ProgramChangeFromHost(int32_t offset, int32_t program, double musicalPosition)
{
    GetServedInstance().ProcessProgramChange(offset, musicalPosition, 0, uint8_t(program));
}

void YHostInstanceServices::ScheduleMIDIFromHost(int32_t offset, const uint8_t* message)
{
    GetServedInstance().ScheduleMIDIEvent(offset, message);
}

bool YHostInstanceServices::IsBypassedForHost() { return GetServedInstance().IsBypassed(); }

int32_t YHostInstanceServices::GetLatencyForHost() { return GetServedInstance().GetReportedLatency(); }

int32_t YHostInstanceServices::GetTailForHost() { return GetServedInstance().GetTotalTailLength(); }

YString YHostInstanceServices::GetRowTitleForHost(int32_t row) { return GetServedInstance().GetHostParameterName(row, false); }

YString YHostInstanceServices::GetBusNameForHost(bool input, int32_t bus)
{
    YAudioPlugin& instance = GetServedInstance();
    return input ? instance.GetInputBusName(bus) : instance.GetOutputBusName(bus);
}
