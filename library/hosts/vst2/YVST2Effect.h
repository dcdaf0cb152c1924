// Our stand-in of the VST 2 effect class: it owns the effect record a host receives, turns the
// host's dispatcher opcodes, parameter and process calls into virtual calls with the usual
// defaults, and wraps the host callback's requests. The adapter derives from it and overrides
// what it answers. The record's `object` points back here; after effClose the object deletes
// itself (it is only ever made on the heap by the entry point, and the host drops the record).
#pragma once

#include "platform/vst2/Vst2Abi.h"

#include <cstdint>

class YVST2Effect
{
public:
    YVST2Effect(Vst2::HostCallback host, int32_t programs, int32_t parameters);
    virtual ~YVST2Effect() = default;
    YVST2Effect(const YVST2Effect&) = delete;
    YVST2Effect& operator=(const YVST2Effect&) = delete;

    Vst2::AEffect* GetAEffect() { return &m_Effect; }
    static YVST2Effect* FromAEffect(Vst2::AEffect* effect)
    {
        return effect && effect->magic == Vst2::kEffectMagic ? static_cast<YVST2Effect*>(effect->object) : nullptr;
    }

    // ---- host requests, with the defaults hosts see when a class does not answer them ------------
    // Host main thread unless marked.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    // Asks the host for MIDI (filter 1) when the effect is a synth or takes MIDI events.
    virtual void resume();
    virtual void setSampleRate(float rate) { m_SampleRate = rate; }
    virtual void setBlockSize(int32_t size) { m_BlockSize = size; }
    // Host audio thread.
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual int32_t processEvents(Vst2::VstEvents*) { return 0; }
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    virtual void setProgram(int32_t program) { m_CurrentProgram = program; }
    virtual int32_t getProgram() { return m_CurrentProgram; }
    virtual void getProgramName(char* text) { if (text) text[0] = 0; }
    virtual void getParameterLabel(int32_t, char* text) { if (text) text[0] = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { if (text) text[0] = 0; }
    virtual void getParameterName(int32_t, char* text) { if (text) text[0] = 0; }
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void*, int32_t, bool) { return 0; }
    virtual bool getInputProperties(int32_t, Vst2::VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, Vst2::VstPinProperties*) { return false; }
    virtual bool setSpeakerArrangement(Vst2::VstSpeakerArrangement*, Vst2::VstSpeakerArrangement*) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual int32_t getMidiKeyName(int32_t /*channel*/, Vst2::MidiKeyName*) { return 0; }
    // The editor opcodes (rectangle, open, close, idle, keys). Without an editor: 0.
    virtual intptr_t EditorRequest(int32_t /*opcode*/, int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                                   float /*opt*/)
    {
        return 0;
    }

    float getSampleRate() const { return m_SampleRate; }
    int32_t getBlockSize() const { return m_BlockSize; }

    // ---- requests to the host (each a call of the host callback; 0 without one) ------------------
    // The host's VST version; 1 for a host without a callback or answering 0.
    int32_t getMasterVersion();
    int32_t getCurrentProcessLevel();
    // Host audio thread. Null when the host gives none.
    Vst2::VstTimeInfo* getTimeInfo(int32_t filter);
    // Into a buffer of at least 256 bytes, zeroed first.
    bool getHostProductString(char* text);
    // Sets the value through setParameter, then tells the host (audioMasterAutomate).
    void setParameterAutomated(int32_t index, float value);
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    bool ioChanged();
    bool updateDisplay();
    bool sizeWindow(int32_t width, int32_t height);
    // Host audio thread.
    bool sendVstEventsToHost(Vst2::VstEvents* events);
    void wantEvents(int32_t filter);
    bool HasHostCallback() const { return m_Host != nullptr; }

protected:
    void setNumInputs(int32_t n) { m_Effect.numInputs = n; }
    void setNumOutputs(int32_t n) { m_Effect.numOutputs = n; }
    void setNumParams(int32_t n) { m_Effect.numParams = n; }
    void setUniqueID(int32_t id) { m_Effect.uniqueID = id; }
    void setInitialDelay(int32_t delay) { m_Effect.initialDelay = delay; }
    void SetFlag(int32_t flag, bool on) { m_Effect.flags = on ? m_Effect.flags | flag : m_Effect.flags & ~flag; }
    void canProcessReplacing(bool on) { SetFlag(Vst2::effFlagsCanReplacing, on); }
    void programsAreChunks(bool on) { SetFlag(Vst2::effFlagsProgramChunks, on); }
    void isSynth(bool on) { SetFlag(Vst2::effFlagsIsSynth, on); }
    void hasEditor(bool on) { SetFlag(Vst2::effFlagsHasEditor, on); }
    intptr_t CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

private:
    static intptr_t Dispatch(Vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    static void ProcessReplacingEntry(Vst2::AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void AccumulatingProcessEntry(Vst2::AEffect*, float**, float**, int32_t) {}
    static void ProcessDoubleEntry(Vst2::AEffect*, double**, double**, int32_t) {}
    static void SetParameterEntry(Vst2::AEffect* effect, int32_t index, float value);
    static float GetParameterEntry(Vst2::AEffect* effect, int32_t index);
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    Vst2::AEffect m_Effect{};
    Vst2::HostCallback m_Host = nullptr;
    float m_SampleRate = 44100.0f;
    int32_t m_BlockSize = 1024;
    int32_t m_CurrentProgram = 0;
};
