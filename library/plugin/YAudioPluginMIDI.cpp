// The instance's MIDI operations: the base handling of the MIDI processor, with the hook of the
// layers above (MIDI learn, arpeggiator) in the places where they take part.
#include "core/YException.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YInstanceMIDIHook.h"

void YAudioPlugin::SetMIDIHook(std::unique_ptr<YInstanceMIDIHook> hook) { m_MIDIHook = std::move(hook); }

bool YAudioPlugin::UpdateModulationSources(int32_t count)
{
    return m_MIDIHook && m_MIDIHook->UpdateModulationSources(count);
}

void YAudioPlugin::ProcessModulationSources(float** inputs, int32_t count)
{
    if (m_MIDIHook) m_MIDIHook->ProcessModulationSources(inputs, count);
}

void YAudioPlugin::ProcessNotePerform(YMIDINoteEvent& event, bool perform)
{
    if (m_MIDIHook)
        m_MIDIHook->ProcessNotePerform(event, perform);
    else
        YMIDIProcessorBase::ProcessNotePerform(event, perform);
}

void YAudioPlugin::ProcessNote(YMIDINoteEvent& event)
{
    YCatchConvention("YAudioPlugin::ProcessNote", [&] {
        YMIDIProcessorBase::ProcessNote(event);
        if (m_MIDIHook) m_MIDIHook->ProcessNote(event);
    });
}

void YAudioPlugin::ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed, double value)
{
    if (m_MIDIHook)
        m_MIDIHook->ProcessSustainPedal(sampleOffset, time, channel, pressed, value);
    else
        YMIDIProcessorBase::ProcessSustainPedal(sampleOffset, time, channel, pressed, value);
}

void YAudioPlugin::ProcessAftertouch(YMIDINoteEvent& event)
{
    YCatchConvention("YAudioPlugin::ProcessAftertouch", [&] {
        YMIDIProcessorBase::ProcessAftertouch(event);
        if (m_MIDIHook) m_MIDIHook->ProcessAftertouch(event);
    });
}

void YAudioPlugin::ProcessPitchBend(int32_t sampleOffset, double time, int32_t channel, double value)
{
    YCatchConvention("YAudioPlugin::ProcessPitchBend", [&] {
        YMIDIProcessorBase::ProcessPitchBend(sampleOffset, time, channel, value);
        if (m_MIDIHook) m_MIDIHook->ProcessPitchBend(channel, value);
    });
}

bool YAudioPlugin::ProcessMIDIController(int32_t sampleOffset, double time, int32_t channel, int8_t controller,
                                         double value)
{
    YCatchConvention("YAudioPlugin::ProcessMIDIController", [&] {
        YMIDIProcessorBase::ProcessMIDIController(sampleOffset, time, channel, controller, value);
        if (m_MIDIHook) m_MIDIHook->ProcessMIDIController(channel, uint8_t(controller), value);
    });
    return true;
}

void YAudioPlugin::ResetBasic()
{
    YAudioPluginBase::ResetBasic();
    if (m_MIDIHook) m_MIDIHook->Reset();
}
