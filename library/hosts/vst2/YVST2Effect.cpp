#include "hosts/vst2/YVST2Effect.h"

#include <cstring>

using namespace Vst2;

YVST2Effect::YVST2Effect(HostCallback host, int32_t programs, int32_t parameters) : m_Host(host)
{
    m_Effect.magic = kEffectMagic;
    m_Effect.dispatcher = &YVST2Effect::Dispatch;
    m_Effect.process = &YVST2Effect::AccumulatingProcessEntry;
    m_Effect.setParameter = &YVST2Effect::SetParameterEntry;
    m_Effect.getParameter = &YVST2Effect::GetParameterEntry;
    m_Effect.processReplacing = &YVST2Effect::ProcessReplacingEntry;
    m_Effect.processDoubleReplacing = &YVST2Effect::ProcessDoubleEntry;
    m_Effect.numPrograms = programs;
    m_Effect.numParams = parameters;
    m_Effect.numInputs = 1;
    m_Effect.numOutputs = 2;
    m_Effect.ioRatio = 1.0f;
    m_Effect.object = this;
    m_Effect.version = 1;
}

void YVST2Effect::resume()
{
    if ((m_Effect.flags & effFlagsIsSynth) || canDo("receiveVstMidiEvent") == 1) wantEvents(1);
}

int32_t YVST2Effect::getChunk(void** data, bool)
{
    if (data) *data = nullptr;
    return 0;
}

intptr_t YVST2Effect::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_Host ? m_Host(&m_Effect, opcode, index, value, ptr, opt) : 0;
}

int32_t YVST2Effect::getMasterVersion()
{
    const intptr_t version = CallHost(audioMasterVersion, 0, 0, nullptr, 0.0f);
    return version == 0 ? 1 : int32_t(version);
}

int32_t YVST2Effect::getCurrentProcessLevel()
{
    return int32_t(CallHost(audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f));
}

VstTimeInfo* YVST2Effect::getTimeInfo(int32_t filter)
{
    return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, filter, nullptr, 0.0f));
}

bool YVST2Effect::getHostProductString(char* text)
{
    std::memset(text, 0, 256);
    return CallHost(audioMasterGetProductString, 0, 0, text, 0.0f) != 0;
}

void YVST2Effect::setParameterAutomated(int32_t index, float value)
{
    setParameter(index, value);
    CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool YVST2Effect::beginEdit(int32_t index) { return CallHost(audioMasterBeginEdit, index, 0, nullptr, 0.0f) != 0; }
bool YVST2Effect::endEdit(int32_t index) { return CallHost(audioMasterEndEdit, index, 0, nullptr, 0.0f) != 0; }
bool YVST2Effect::ioChanged() { return CallHost(audioMasterIOChanged, 0, 0, nullptr, 0.0f) != 0; }
bool YVST2Effect::updateDisplay() { return CallHost(audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f) != 0; }

bool YVST2Effect::sizeWindow(int32_t width, int32_t height)
{
    return CallHost(audioMasterSizeWindow, width, height, nullptr, 0.0f) != 0;
}

bool YVST2Effect::sendVstEventsToHost(VstEvents* events)
{
    return CallHost(audioMasterProcessEvents, 0, 0, events, 0.0f) == 1;
}

void YVST2Effect::wantEvents(int32_t filter) { CallHost(audioMasterWantMidi, 0, filter, nullptr, 0.0f); }

intptr_t YVST2Effect::Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    YVST2Effect* self = FromAEffect(effect);
    if (!self) return 0;
    if (opcode == effClose)
    {
        self->close();
        delete self;
        return 1;
    }
    try
    {
        return self->Dispatch(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        // Every answering method catches its own; nothing may unwind into the host.
        return 0;
    }
}

intptr_t YVST2Effect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case effOpen: open(); return 0;
    case effSetProgram:
        if (value < m_Effect.numPrograms) setProgram(int32_t(value));
        return 0;
    case effGetProgram: return getProgram();
    case effGetProgramName: getProgramName(text); return 0;
    case effGetParamLabel: getParameterLabel(index, text); return 0;
    case effGetParamDisplay: getParameterDisplay(index, text); return 0;
    case effGetParamName: getParameterName(index, text); return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(int32_t(value)); return 0;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
        return (m_Effect.flags & effFlagsHasEditor) ? EditorRequest(opcode, index, value, ptr, opt) : 0;
    case effIdentify: return kEffectIdentity;
    case effGetChunk: return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk: return setChunk(ptr, int32_t(value), index != 0);
    case effProcessEvents: return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated: return 1;
    case effGetInputProperties: return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties: return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory: return (m_Effect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
    case effSetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetEffectName: return getEffectName(text) ? 1 : 0;
    case effGetVendorString: return getVendorString(text) ? 1 : 0;
    case effGetProductString: return getProductString(text) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effCanDo: return text ? canDo(text) : 0;
    case effGetTailSize: return 0;
    case effGetVstVersion: return kVstVersion;
    case effGetMidiKeyName: return getMidiKeyName(index, static_cast<MidiKeyName*>(ptr));
    default: return 0;
    }
}

void YVST2Effect::ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (YVST2Effect* self = FromAEffect(effect)) self->processReplacing(inputs, outputs, frames);
}

void YVST2Effect::SetParameterEntry(AEffect* effect, int32_t index, float value)
{
    if (YVST2Effect* self = FromAEffect(effect)) self->setParameter(index, value);
}

float YVST2Effect::GetParameterEntry(AEffect* effect, int32_t index)
{
    YVST2Effect* self = FromAEffect(effect);
    return self ? self->getParameter(index) : 0.0f;
}
