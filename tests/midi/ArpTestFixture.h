// An instance with an arpeggiator, driven like a host drives it: raw MIDI bytes queued at sample
// offsets, blocks of a chosen size with a transport that plays at a fixed tempo, and the
// outgoing MIDI recorded at absolute sample times.
#pragma once

#include "MIDITestInstance.h"
#include "midi/YArp.h"
#include "plugin/YTransportInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace midi_test
{
// A generated note as the host saw it.
struct Note
{
    int64_t on;
    int64_t off;  // -1 while it has not ended
    int32_t note;
    int32_t velocity;
    int32_t channel;
};

class ArpRig
{
public:
    static constexpr double kRate = 48000.0;

    ArpRig()
        : instance(true), arp(*instance.midi.GetArp())
    {
        instance.SetSleepOnSilence(false);
        instance.SetSampleRate(kRate);
        instance.Setup();
        arp.GetEnabledParameter().SetNormalized(1.0);
        in.assign(2, std::vector<float>(kMaxBlock, 0.0f));
        out = in;
    }

    // Queues raw bytes at an offset of the next block.
    void Queue(int32_t offset, uint8_t status, uint8_t a, uint8_t b)
    {
        const uint8_t bytes[4] = {status, a, b, 0};
        instance.ScheduleMIDIEvent(offset, bytes);
    }
    void PlayChord(std::initializer_list<int> notes, uint8_t velocity = 100)
    {
        for (int n : notes) Queue(0, 0x90, uint8_t(n), velocity);
    }

    // Runs `total` samples in blocks of `block` samples.
    void Advance(int64_t total, int32_t block)
    {
        for (int64_t done = 0; done < total;)
        {
            const int32_t n = int32_t(std::min<int64_t>(block, total - done));
            RunBlock(n);
            done += n;
        }
    }
    void RunBlock(int32_t n)
    {
        YTransportInfo t;
        t.m_Tempo = tempo;
        t.m_MusicalPosition = double(now) * tempo / (60.0 * kRate);
        t.m_SamplePosition = now;
        t.m_State = playing ? YTransportInfo::kPlaying : 0;
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        instance.host.blockStart = now;
        instance.ProcessAudio_Gate(ins, outs, n, &t);
        now += n;
    }

    // The generated notes in order of their note-ons, each matched with its note-off.
    std::vector<Note> Notes() const
    {
        std::vector<Note> notes;
        for (const auto& m : instance.host.messages)
        {
            const int kind = m.status & 0xF0;
            if (kind == 0x90)
                notes.push_back({m.time, -1, m.data1, m.data2, m.status & 0x0F});
            else if (kind == 0x80)
                for (Note& n : notes)
                    if (n.off < 0 && n.note == m.data1 && n.channel == (m.status & 0x0F))
                    {
                        n.off = m.time;
                        break;
                    }
        }
        return notes;
    }

    static constexpr int32_t kMaxBlock = 4096;
    LearnInstance instance;
    YArp& arp;
    std::vector<std::vector<float>> in, out;
    int64_t now = 0;
    double tempo = 120.0;
    bool playing = true;
};

class ArpFixture : public ::testing::Test, public ArpRig
{
};
}  // namespace midi_test
