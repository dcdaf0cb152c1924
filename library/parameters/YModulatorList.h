// The plug-in's modulation sources and the per-voice context that modulation runs in.
//
// YModulatorList: the sources by index (the index that modulation slots store) with a lookup by
// stored name. YModulationVoice: what one voice keeps while modulation is evaluated: a block
// record and a state area per source, which sources are active in the voice, the analog-drift
// records handed out in call order, and the voice's 48-bit random state.
//
// Audio-thread rule: rendering a source block and handing out a drift record reuse memory that
// the voice keeps from block to block. Prepare sizes it at set-up, so that a voice that stays
// within its prepared source count, block size and drift record count never allocates while it
// processes. Beyond them the records still grow (to powers of two), which allocates once.
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class YModulator;
class YParameter;

// One analog-drift record: four control values (the curve runs between y1 and y2) and the phase
// of the current step.
struct YModulationDriftState
{
    float m_Y[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    double m_Phase = 0.0;
};

class YModulationVoice
{
public:
    YModulationVoice() = default;
    YModulationVoice(const YModulationVoice&) = delete;
    YModulationVoice& operator=(const YModulationVoice&) = delete;

    // Set-up: records for sourceCount sources with room for blockSize samples each, and room for
    // driftRecords drift records. Existing state areas, active bits and drift records stay.
    void Prepare(int32_t sourceCount, int32_t blockSize, int32_t driftRecords);

    // Per-source state and activity (the voice's owner sets them).
    void SetSourceActive(int32_t source, bool active);
    bool IsSourceActive(int32_t source) const;
    // The state area handed to the source's modulator; null clears the has-state flag.
    void SetSourceState(int32_t source, void* state);
    void* GetSourceState(int32_t source) const;

    // Starts a new block: every source counts as not rendered and the drift records are handed
    // out again from the first.
    void StartBlock();

    // The next drift record in call order; a new one (four random control values, phase 0) when
    // the voice has handed out all it has.
    YModulationDriftState& NextDriftState();
    int32_t GetDriftStateCount() const { return int32_t(m_Drift.size()); }

    // The voice's 48-bit random state and one uniform draw from it: the state steps once, and
    // bits 16..47 of the new state divided by 2^32 - 1, all 32 bits set counting as 0.
    uint64_t GetRandomState() const { return m_Random; }
    void SetRandomState(uint64_t state) { m_Random = state & ((uint64_t(1) << 48) - 1); }
    double NextRandom();

private:
    friend class YModulatorList;

    struct AlignedFree
    {
        void operator()(float* p) const { std::free(p); }
    };
    struct SourceRecord
    {
        std::unique_ptr<float, AlignedFree> m_Buffer;  // 32-byte aligned
        int32_t m_Capacity = 0;                        // floats
        int32_t m_Length = 0;                          // floats
        uint16_t m_Rendered = 0;                       // samples rendered this block, 0: not yet
        bool m_HasState = false;
        void* m_State = nullptr;
    };
    SourceRecord& Record(int32_t source);
    // Makes room for n floats in the record (only grows) and sets its length.
    static void MakeRoom(SourceRecord& record, int32_t n);

    std::vector<SourceRecord> m_Sources;
    std::vector<uint8_t> m_Active;  // bit s % 8 of byte s / 8
    std::vector<YModulationDriftState> m_Drift;
    size_t m_DriftCursor = 0;
    uint64_t m_Random = 0x1234ABCD330Eull;
};

class YModulatorList
{
public:
    YModulatorList() = default;
    YModulatorList(const YModulatorList&) = delete;
    YModulatorList& operator=(const YModulatorList&) = delete;

    // Appends a source (not owned) and returns its index. Set-up only.
    int32_t Add(YModulator* modulator);
    int32_t GetCount() const { return int32_t(m_Modulators.size()); }
    // The source at an index; null outside the list.
    YModulator* Get(int32_t index) const
    {
        return index >= 0 && index < GetCount() ? m_Modulators[size_t(index)] : nullptr;
    }

    // The index of the source with that name; a stored name "Note x..." (any letter case) also
    // finds the source "X..."; -1 when none.
    int32_t FindByName(const YString& name) const;

    // The voice's block of n floats of source s: rendered once per block (or on every request
    // when the source asks for it), n zeros when the source is not active in the voice or not in
    // the list. Null for a negative index.
    float* GetSourceBlock(YModulationVoice& voice, YParameter* owner, int32_t s, int32_t n);

private:
    int32_t FindExact(const YString& name) const;

    std::vector<YModulator*> m_Modulators;
};
