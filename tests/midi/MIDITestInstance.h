// A small instance with three parameters and MIDI learn, driven with raw MIDI bytes, and a host
// stand-in that records what the instance reports.
#pragma once

#include "midi/YMIDIController.h"
#include "midi/YMIDILearn.h"
#include "midi/YMIDINoteController.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace midi_test
{
class RecordingHost : public YAudioPluginInterface
{
public:
    RecordingHost() { reports.reserve(256); }
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t row, double v) override
    {
        if (reports.size() < reports.capacity()) reports.emplace_back(row, v);
    }
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    std::vector<std::pair<int32_t, double>> reports;
};

inline YAudioPluginDescriptor LearnDescriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Learn");
    return d;
}

class LearnInstance : public YAudioPlugin
{
public:
    static constexpr int32_t kAssignments = 40;

    LearnInstance() : YAudioPlugin(LearnDescriptor()), learn(*this)
    {
        level.Register(this, YString("Level"), YString("Level"), YString());
        mix.Register(this, YString("Mix"), YString("Mix"), YString());
        time.Register(this, YString("Time"), YString("Time"), YString());
        learn.CreateControllers(kAssignments);
        learn.ResolveParameterTargets();
        learn.m_ControllersEnabled = true;
        SetHostInterface(&host);
    }
    ~LearnInstance() override { SetHostInterface(nullptr); }

    // Points assignment i at a parameter (by id) and a source, switched on.
    YMIDIController& Assign(int32_t i, const char* target, int32_t source)
    {
        YMIDIController& c = learn.GetController(i);
        c.SetTargetName(YString::FromCString(target));
        c.SetTargetIndex(learn.FindParameterIndex(c.GetTargetName()));
        c.SetController(source);
        c.GetEnabledParameter().SetNormalized(1.0);
        return c;
    }

    // Points note controller i at a parameter in a mode, switched on.
    YMIDINoteController& AssignNote(int32_t i, const char* target, int32_t mode)
    {
        YMIDINoteController& n = learn.GetNoteController(i);
        n.SetTargetName(YString::FromCString(target));
        n.SetTargetIndex(learn.FindParameterIndex(n.GetTargetName()));
        n.m_Mode = mode;
        n.GetEnabledParameter().SetNormalized(1.0);
        learn.m_NoteControllersEnabled = true;
        return n;
    }

    void Send(uint8_t status, uint8_t a, uint8_t b)
    {
        const uint8_t bytes[4] = {status, a, b, 0};
        ProcessMIDIEvent(0, bytes);
    }

    void ProcessNote(YMIDINoteEvent& event) override
    {
        YAudioPlugin::ProcessNote(event);
        learn.ProcessNote(event);
    }
    bool ProcessMIDIController(int32_t offset, double time, int32_t channel, int8_t number, double value) override
    {
        YAudioPlugin::ProcessMIDIController(offset, time, channel, number, value);
        learn.ProcessMIDIController(channel, uint8_t(number), value);
        return true;
    }
    void ProcessAftertouch(YMIDINoteEvent& event) override
    {
        YAudioPlugin::ProcessAftertouch(event);
        learn.ProcessAftertouch(event);
    }
    void ProcessPitchBend(int32_t offset, double time, int32_t channel, double bend) override
    {
        YAudioPlugin::ProcessPitchBend(offset, time, channel, bend);
        learn.ProcessPitchBend(channel, bend);
    }

    RecordingHost host;
    YParameterPercent level;
    YParameterPercent mix;
    YParameterTime time{0.0, 2.0};
    YMIDILearn learn;
};
}  // namespace midi_test
