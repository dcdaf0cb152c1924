// One bank of the arpeggiator's step matrices: which held notes or generators play on each of
// the 32 steps, in which octaves, and at which velocity, length and probability. A cell is set
// when its byte is non-zero; the bytes, row after row, are also the stored form.
#pragma once

#include <cstdint>

struct YStoreContext;

class YArpBank
{
public:
    static constexpr int32_t kColumns = 32;
    static constexpr int32_t kNoteRows = 25;
    static constexpr int32_t kOctaveRows = 5;
    static constexpr int32_t kLevelRows = 4;
    // Rows of the note matrix.
    enum NoteRow : int32_t
    {
        kLowestUnchanged = 12,  // rows 0..12: the lowest held note up 12 - row semitones
        kSecondLowest = 13,     // rows 13..16: the held note (row - 12) modulo the count
        kRandom = 17,
        kUp = 18,
        kUpAlternating = 19,
        kDown = 20,
        kDownAlternating = 21,
        kUpDown = 22,
        kUpDownInclusive = 23,
        kChord = 24,
    };
    // The default rows.
    static constexpr int32_t kDefaultNoteRow = kUp;
    static constexpr int32_t kDefaultOctaveRow = 2;
    // Octave offsets of the octave rows.
    static constexpr int32_t kOctaveOffsets[kOctaveRows] = {2, 1, 0, -1, -2};

    YArpBank() { SetDefaults(); }

    void SetDefaults();

    bool Get(const uint8_t* matrix, int32_t row, int32_t column) const { return matrix[row * kColumns + column] != 0; }

    // The level of a four-row matrix in one column: the first set row from the top gives 4, 3, 2
    // or 1; none set gives 0.
    static int32_t LevelOf(const uint8_t* matrix, int32_t column);

    static bool IsDefaultMatrix(const uint8_t* matrix);
    static bool IsDefaultOctaveMatrix(const uint8_t* matrix);
    static bool IsDefaultLevelMatrix(const uint8_t* matrix);

    // The five matrix sub-items of the context's node, both directions.
    static void Store(YArpBank& bank, const YStoreContext& context);

    uint8_t m_Matrix[kNoteRows * kColumns];
    uint8_t m_OctaveMatrix[kOctaveRows * kColumns];
    uint8_t m_VelocityMatrix[kLevelRows * kColumns];
    uint8_t m_LengthMatrix[kLevelRows * kColumns];
    uint8_t m_ProbabilityMatrix[kLevelRows * kColumns];
};

static_assert(sizeof(YArpBank) == 1344, "a bank is its five matrices and nothing else");
