// What every instance of the library shares from load to unload: the environment record that
// instances point at (analog-drift settings of parameter modulation, the run length of per-sample
// modulated values, the tuning table with its reference). It is built by one static initialiser before any
// host entry point can create an instance and is never written afterwards, so any thread reads it
// without a lock.
#pragma once

#include <cstdint>

struct YStoreContext;

// Note frequencies in hertz by MIDI note number: the environment's table, and the unison
// harmonizer's own.
struct YTuningTable
{
    static constexpr int32_t kNoteCount = 128;
    static constexpr int32_t kReferenceNote = 69;   // A4
    static constexpr double kReferenceHz = 440.0;

    double m_Frequencies[kNoteCount] = {};
    // Set: the table is not equal temperament, and a reader that turns a frequency into a note
    // searches the table; clear: it computes 12 log2(f / 440) + 69.
    bool m_CustomTuning = false;

    // Equal temperament with A4 at 440 Hz: 440 * 2^((n - 69) k) with k the double nearest 1/12,
    // so the A of every octave is exact.
    static YTuningTable EqualTemperament();

    // Stored settings: "Custom" (a number; written only when set) and, when set, the 128
    // frequencies as one data block of the node (kBlockBytes, native doubles). A load without
    // "Custom" gives equal temperament; a block of any other size, or one holding a frequency that
    // is not finite and positive, is refused and the table and flag stay as they were. Under the
    // owner's locks.
    void Store(const YStoreContext& context);

    static constexpr int32_t kBlockBytes = kNoteCount * int32_t(sizeof(double));
};

struct YAudioPluginEnvironment
{
    // Analog drift of parameter modulation: switch, multiplier, speed 0..1.
    bool m_DriftEnabled = false;
    double m_DriftAmount = 0.5;
    double m_DriftSpeed = 0.0;
    // Per-sample modulated values are applied in runs of min(samples left, this) samples.
    int32_t m_ControlInterval = 16;
    YTuningTable m_NoteFrequencies = YTuningTable::EqualTemperament();
    // Which tuning instances follow: zero selects each module's own table (the unison
    // harmonizer's); any other value, this record's table.
    uint64_t m_TuningReference = 0;

    // The record every instance refers to; drift is off in it.
    static const YAudioPluginEnvironment Default;
};
