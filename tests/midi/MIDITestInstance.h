// A small instance with three parameters and MIDI learn, driven with raw MIDI bytes, and a host
// stand-in that records what the instance reports.
#pragma once

#include "midi/YInstanceMIDI.h"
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
    // One outgoing message at its sample time: the block start the test set plus the offset.
    struct Message
    {
        int64_t time;
        uint8_t status, data1, data2, data3;
    };

    RecordingHost()
    {
        reports.reserve(256);
        calls.reserve(768);
        messages.reserve(8192);
    }
    void BeginEdit(int32_t row) override { Note('b', row); }
    void PerformEdit(int32_t row, double v) override
    {
        Note('p', row);
        if (reports.size() < reports.capacity()) reports.emplace_back(row, v);
    }
    void EndEdit(int32_t row) override { Note('e', row); }
    void GenerateMIDIEvent(int32_t offset, const uint8_t* b) override
    {
        // Never grows: the steady-state tests count allocations around it.
        if (messages.size() < messages.capacity()) messages.push_back({blockStart + offset, b[0], b[1], b[2], b[3]});
    }
    std::vector<std::pair<int32_t, double>> reports;
    // Begin ('b'), perform ('p') and end ('e') of edits in order, with their rows.
    std::vector<std::pair<char, int32_t>> calls;
    std::vector<Message> messages;
    int64_t blockStart = 0;

private:
    void Note(char kind, int32_t row)
    {
        if (calls.size() < calls.capacity()) calls.emplace_back(kind, row);
    }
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

    // The instance's MIDI layer is its hook, as a product instance has it: raw MIDI reaches the
    // assignments through the instance's own MIDI operations.
    explicit LearnInstance(bool withArpeggiator = false)
        : YAudioPlugin(LearnDescriptor()), midi(AttachMIDI(withArpeggiator)), learn(midi.GetLearn())
    {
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

    RecordingHost host;
    YParameterPercent level;
    YParameterPercent mix;
    YParameterTime time{0.0, 2.0};
    YInstanceMIDI& midi;
    YMIDILearn& learn;

private:
    YInstanceMIDI& AttachMIDI(bool withArpeggiator)
    {
        level.Register(this, YString("Level"), YString("Level"), YString());
        mix.Register(this, YString("Mix"), YString("Mix"), YString());
        time.Register(this, YString("Time"), YString("Time"), YString());
        return YInstanceMIDI::Attach(*this, kAssignments, withArpeggiator);
    }
};
}  // namespace midi_test
