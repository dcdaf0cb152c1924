// The arpeggiator at run time: played notes into the held-note set, and the step sequencer that
// turns each step's matrix column into generated notes with sample offsets.
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YLockWait.h"
#include "core/YRounding.h"
#include "midi/YArp.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>

namespace
{
enum Generator : int32_t
{
    kGenUp = 0,
    kGenUpAlternating = 1,
    kGenDown = 2,
    kGenDownAlternating = 3,
    kGenUpDown = 4,
    kGenUpDownInclusive = 5,
};

// Pending note-offs by offset, equal offsets by channel; stable, and allocation-free.
void SortPending(YMIDINoteEventArray& pending)
{
    for (int32_t i = 1; i < pending.GetCount(); ++i)
    {
        const YMIDINoteEvent e = pending[i];
        int32_t j = i;
        for (; j > 0; --j)
        {
            const YMIDINoteEvent& p = pending[j - 1];
            if (p.m_SampleOffset < e.m_SampleOffset ||
                (p.m_SampleOffset == e.m_SampleOffset && p.m_Channel <= e.m_Channel))
                break;
            pending[j] = p;
        }
        pending[j] = e;
    }
}
}  // namespace

void YArp::ProcessNote(YMIDINoteEvent& event)
{
    YCatchConvention("YArp::ProcessNote", [&] {
        if (event.m_Note >= kNoteCount) return;
        if (event.m_Kind != YMIDINoteEvent::kNoteOn && event.m_Kind != YMIDINoteEvent::kNoteOff) return;
        const int32_t k = event.m_Note;
        const bool on = event.m_Kind == YMIDINoteEvent::kNoteOn;
        // A note-off that a pedal holds back has not ended yet: the core reports it again when
        // the pedal lets it go.
        if (!on && event.m_Held) return;
        if (m_Hold.Get())
        {
            // Keys toggle; releasing them changes nothing.
            if (!on) return;
            if (m_Held[k] == 0)
            {
                m_Held[k] = 1;
                m_Velocity[k] = event.m_Velocity;
                m_ResetPending = true;
            }
            else
                m_Held[k] = 0;
            return;
        }
        if (on)
        {
            m_Velocity[k] = event.m_Velocity;
            ++m_Held[k];
            m_ResetPending = true;
        }
        else
            m_Held[k] = std::max(m_Held[k], 1) - 1;
    });
}

void YArp::Deliver(YMIDINoteEvent& event)
{
    {
        // The owner's attached processors and note core, under its MIDI lock (re-entrant: the
        // block that runs this holds it already).
        YLock guard(m_Owner.GetLock());
        m_Owner.YMIDIProcessorBase::ProcessNotePerform(event, true);
    }
    m_Owner.SendNote(event.m_SampleOffset, event.m_Channel, event.m_Note, event.m_Velocity,
                     event.m_Kind == YMIDINoteEvent::kNoteOn);
}

void YArp::QueueNoteOff(YMIDINoteEvent& off, int32_t n)
{
    if (m_Pending.TryAppend(off)) return;
    // No room could be had: a note that ends early is better than one that never ends.
    off.m_SampleOffset = std::max(n - 1, 0);
    Deliver(off);
}

void YArp::Process(int32_t n)
{
    // 1.
    if (!m_Enabled.Get() || n < 0) return;
    YCatchConvention("YArp::Process", [&] {
        // 3. Bank (first: a selected bank appears even in a call without a grid).
        const YArpBank& bank = EnsureBank(m_Bank.Value().Get());

        // 2. Tempo and samples per beat.
        const YTransportInfo& transport = m_Owner.GetTransport();
        const double rate = m_Owner.GetProcessingSampleRate();
        double tempo = m_Tempo.Value().Get();
        const bool synced = std::fabs(tempo - m_Tempo.Value().GetMin()) < 1e-10;
        if (synced) tempo = transport.m_Tempo;
        // Without a rate or a tempo there is no grid (and no division by zero).
        if (!(rate > 0.0) || !(tempo > 0.0) || !std::isfinite(tempo)) return;
        const double spb = rate * 60.0 / tempo;

        // 4. Pending note-offs.
        if (m_Pending.GetCount() >= 2) SortPending(m_Pending);
        while (m_Pending.GetCount() > 0)
        {
            if (m_Pending[0].m_SampleOffset >= n)
            {
                for (int32_t i = 0; i < m_Pending.GetCount(); ++i) m_Pending[i].m_SampleOffset -= n;
                break;
            }
            YMIDINoteEvent off = m_Pending[0];
            Deliver(off);
            m_Pending.RemoveAt(0, false);
        }

        // 5 to 7.
        const double o = StepsPerBeat(m_Rate.Value().Get());
        const double s = m_Shuffle.Value().Get();
        const bool shuffle = std::fabs(s) >= 1e-10;
        double shift = s;
        if (shuffle) shift = s <= 1.0 ? s * 0.3333333333333333 : s * 0.16666666666666669 + 0.16666666666666663;
        const double lengthFactor = (m_NoteLength8 ? 8.0 : 1.0) * m_NoteLength.Value().Get();
        const int32_t steps = std::max(m_Steps.Value().Get(), 1);

        // 8. Block start.
        const bool playing = (transport.m_State & YTransportInfo::kPlaying) != 0;
        const double start = synced && playing ? transport.m_MusicalPosition - 4.0 / std::max(1.0, spb) : m_Position;
        if (!std::isfinite(start)) return;

        // 9. Resynchronisation while the host plays.
        if (playing)
        {
            if (!m_AutoReset)
            {
                m_Position = start;
                m_NextStepTime = std::trunc(std::ceil(start * o)) / o;
                const int64_t index = (int64_t(std::trunc(start * o)) + 1) % steps;
                m_StepIndex = int32_t(index < 0 ? index + steps : index);
            }
            else if (std::fabs(m_Position - start) >= 1.0)
            {
                m_Position = start;
                m_NextStepTime = std::trunc(std::ceil(start * o)) / o;
            }
        }
        // 10. The clock.
        m_Position += double(n) / spb;

        // 11. Where a restart lands.
        const double c = std::trunc(std::ceil(start * o));
        const double t0 = c - start * o > 0.9 ? c - 1.0 : c;
        const double e0 = std::trunc(t0 / 2.0) * 2.0;

        // 12. The steps of this block.
        uint8_t held[kNoteCount];
        int32_t h = -1;
        bool first = true;
        for (int32_t iteration = 0; iteration < kMaxStepsPerCall; ++iteration)
        {
            if (m_AutoReset && m_ResetPending && !(shuffle && (m_StepIndex & 1)))
            {
                // A new note starts the sequence again (with shuffle, on an even step).
                m_StepIndex = 0;
                std::fill(std::begin(m_Generators), std::end(m_Generators), 0);
                m_ResetPending = false;
                m_NextStepTime = (shuffle ? e0 : t0) * (1.0 / o);
            }
            // (Modulators that follow the sequence restart their phase here once the instance
            // has them.)
            const double t = m_NextStepTime;
            const double offset = std::trunc((t - start) * spb);
            if (offset >= double(n)) break;
            const int32_t d = offset > 0.0 ? int32_t(offset) : 0;
            const double x = t * o;
            const double nt = (m_StepIndex & 1) == 0 ? (YRoundHalfEven(x) + 1.0 + shift) * (1.0 / o)
                                                     : (YRoundHalfEven(x - shift) + 1.0) * (1.0 / o);
            if (h < 0)
            {
                h = 0;
                for (int32_t k = 0; k < kNoteCount; ++k)
                    if (m_Held[k] > 0) held[h++] = uint8_t(k);
            }
            if (h > 0) GenerateStep(bank, m_StepIndex, held, h, t, nt, lengthFactor, spb, d, n);
            m_NextStepTime = nt;
            m_StepIndex = (m_StepIndex + 1) % steps;
            first = false;
        }

        // 13. The editor follows the steps.
        if (!first)
        {
            YEventLockScope lock;
            if (lock.IsHeld() && m_StepEvent.GetHandlerCount() > 0 && m_StepEvent.GetPendingCount() == 0)
            {
                YEventValue args;
                args.m_Sender = this;
                m_StepEvent.ExecuteDelayed(YParameterGUI::GetUpdateQueue(), args);
            }
        }
    });
}

void YArp::GenerateStep(const YArpBank& bank, int32_t column, const uint8_t* held, int32_t h, double t, double nt,
                        double lengthFactor, double spb, int32_t d, int32_t n)
{
    const int32_t c = std::clamp(column, 0, YArpBank::kColumns - 1);
    // 1. Octaves and levels.
    int32_t octaves[YArpBank::kOctaveRows];
    int32_t octaveCount = 0;
    for (int32_t r = 0; r < YArpBank::kOctaveRows; ++r)
        if (bank.Get(bank.m_OctaveMatrix, r, c)) octaves[octaveCount++] = YArpBank::kOctaveOffsets[r];
    if (octaveCount == 0) octaves[octaveCount++] = 0;
    const double velocityLevel = YArpBank::LevelOf(bank.m_VelocityMatrix, c) * 0.25;
    const double lengthLevel = YArpBank::LevelOf(bank.m_LengthMatrix, c) * 0.25;
    const uint32_t probability = uint32_t(YArpBank::LevelOf(bank.m_ProbabilityMatrix, c));

    // 2. Generator lengths.
    const int32_t octaveSpan = std::max(m_Octaves.Value().Get(), 1);
    const int32_t sequenceLength = std::max(m_SequenceLength.Value().Get(), 1);
    const int32_t w = h * octaveSpan;
    const int32_t lup = std::min(w, sequenceLength);
    const int32_t lud = std::min(2 * w - 2, sequenceLength);
    const int32_t ludi = std::min(2 * w, sequenceLength);
    const int32_t start2 = std::min(w, 2) - 1;

    // 3. Length.
    const double lb = (nt - t) * lengthFactor * lengthLevel;
    const double offTime = t + lb;
    int32_t ls = int32_t(std::trunc(lb * spb));
    if (ls < 4) ls = 3;
    ls -= 2;

    const uint8_t channel = uint8_t(std::max(GetChannel(), 1) - 1);
    // Wraps a generator at its length: alternating ones restart on the other parity.
    auto wrap = [](int32_t& k, int32_t limit) {
        if (k >= limit) k = 0;
    };
    auto wrapAlternating = [start2](int32_t& k, int32_t limit) {
        if (k >= limit) k = (k & 1) ? 0 : start2;
    };

    // 4. The rows of the column.
    for (int32_t r = 0; r < YArpBank::kNoteRows; ++r)
    {
        if (!bank.Get(bank.m_Matrix, r, c)) continue;
        int32_t firstIndex = 0, lastIndex = 0, transposition = 0;
        if (r <= YArpBank::kLowestUnchanged)
            transposition = 12 - r;
        else if (r < YArpBank::kRandom)
            firstIndex = lastIndex = (r - 12) % h;
        else
            switch (r)
            {
            case YArpBank::kRandom:
            {
                uint32_t v = Draw();
                if (v >= uint32_t(w)) v %= uint32_t(w);
                firstIndex = lastIndex = int32_t(v % uint32_t(h));
                transposition = 12 * int32_t(v / uint32_t(h));
                break;
            }
            case YArpBank::kUp:
            case YArpBank::kUpAlternating:
            case YArpBank::kDown:
            case YArpBank::kDownAlternating:
            {
                const bool alternating = r == YArpBank::kUpAlternating || r == YArpBank::kDownAlternating;
                const bool down = r == YArpBank::kDown || r == YArpBank::kDownAlternating;
                int32_t& k = m_Generators[r - YArpBank::kUp];
                if (alternating)
                    wrapAlternating(k, lup);
                else
                    wrap(k, lup);
                firstIndex = lastIndex = down ? h - 1 - k % h : k % h;
                transposition = 12 * (down ? octaveSpan - 1 - k / h : k / h);
                k += alternating ? 2 : 1;
                break;
            }
            case YArpBank::kUpDown:
            case YArpBank::kUpDownInclusive:
            {
                const bool inclusive = r == YArpBank::kUpDownInclusive;
                int32_t& k = m_Generators[inclusive ? kGenUpDownInclusive : kGenUpDown];
                wrap(k, inclusive ? ludi : lud);
                const int32_t p = k < w ? k : (inclusive ? 2 * w - 1 - k : 2 * w - 2 - k);
                firstIndex = lastIndex = p % h;
                transposition = 12 * (p / h);
                k += 1;
                break;
            }
            default:  // chord
                firstIndex = 0;
                lastIndex = h - 1;
                break;
            }

        // 5. The notes of the range.
        for (int32_t j = firstIndex; j <= lastIndex; ++j)
        {
            const double baseVelocity = m_IgnoreVelocity ? 1.0 : m_Velocity[held[j]];
            if (Draw() % 5u > probability) continue;
            const double velocity = baseVelocity * velocityLevel;
            const int32_t base = held[j] + transposition;
            for (int32_t i = 0; i < octaveCount; ++i)
            {
                const int32_t note = base + 12 * octaves[i];
                if (note < 0 || note >= kNoteCount) continue;
                YMIDINoteEvent on;
                on.m_SampleOffset = d;
                on.m_Time = t;
                on.m_Channel = channel;
                on.m_Note = uint8_t(note);
                on.m_Kind = YMIDINoteEvent::kNoteOn;
                on.m_Velocity = velocity;
                Deliver(on);
                YMIDINoteEvent off;
                off.m_SampleOffset = d + ls;
                off.m_Time = offTime;
                off.m_Channel = channel;
                off.m_Note = uint8_t(note);
                off.m_Kind = YMIDINoteEvent::kNoteOff;
                off.m_Velocity = velocity;
                if (off.m_SampleOffset < n)
                    Deliver(off);
                else
                {
                    off.m_SampleOffset -= n;
                    QueueNoteOff(off, n);
                }
            }
        }
    }
}
