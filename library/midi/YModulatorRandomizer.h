// The randomizer kind of a modulator: random values that change at a tempo-related rate, as smooth
// curves through random points, as random steps, or as one value drawn on every note-on. Each of
// up to kValues targets may receive a value of its own.
//
// Without true randomness the random points are a hash of the step number, so the same song
// position always gives the same values; with it, each new step draws one point from the shared
// generator.
//
// Threads: Setup on the set-up thread (with the instance's locks held); Run and NoteOn on the host
// audio thread inside the instance's block lock. Nothing here allocates or locks.
#pragma once

#include <cstdint>

class YModulatorRandomizer
{
public:
    // The kind of random signal.
    enum Mode : int32_t
    {
        kSmooth = 0,
        kSteps = 1,
        kOnNote = 2,
    };
    // Distinct values per block (one per target, repeating after this many).
    static constexpr int32_t kValues = 64;

    struct Settings
    {
        int32_t m_Mode = kSmooth;
        double m_Speed = 0.0;       // steps per quarter note = 2^Speed
        double m_Smoothness = 1.0;  // smooth: linear to spline; steps: quantisation
        bool m_SyncToLFO = false;
        bool m_TrueRandom = false;
    };
    // Where the block stands: the oscillator's unreduced phase and the host's musical position in
    // quarter notes (valid only when positionValid).
    struct Clock
    {
        double m_Phase = 0.0;
        double m_Position = -1.0;
        bool m_PositionValid = false;
        int32_t m_Samples = 0;
        double m_Rate = 0.0;
    };

    // The 16-bit hash of a step number, and the same as a value in 0..1.
    static uint32_t Hash(uint64_t k);
    static double HashValue(uint64_t k);

    // Own clock 0; the four seeds from one draw of the shared generator, the held value from a
    // second.
    void Setup();
    // A note-on in the note mode: a new held value.
    void NoteOn();
    // The block's raw values in 0..1 for the first count targets (count 1..kValues) into values.
    // The own clock advances only while it is what the step position came from.
    void Run(const Settings& settings, const Clock& clock, double* values, int32_t count);

    double GetHeld() const { return m_Held; }
    double GetOwnClock() const { return m_OwnClock; }

private:
    // The step position P of the block.
    double StepPosition(const Settings& settings, const Clock& clock);
    void UpdateSeeds(uint64_t step, bool trueRandom);
    static double StepValue(uint64_t seed, double smoothness);
    double SmoothValue(uint64_t offset, double fraction, double smoothness) const;

    double m_OwnClock = 0.0;  // quarter notes at 120 beats per minute
    uint64_t m_LastStep = 0;
    uint64_t m_Seeds[4] = {};  // the newest last
    double m_Held = 0.0;
};
