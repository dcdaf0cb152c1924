// The per-band detector states of a multiband owner: each state is its own heap object owned by
// the array, so growing or shrinking the array never moves a state (a state's windows and any
// pointer an owner keeps to it stay valid).
//
// Thread: sized in set-up calls only; the audio thread reads and writes the states.
#pragma once

#include "dsp/YDynamicsDetector.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class State = YLevelDetectorState>
class YBandStateArrayT
{
public:
    // Grows to n states (new ones at rest); a smaller n changes nothing.
    void Grow(int32_t n)
    {
        while (GetCount() < n) m_States.push_back(std::make_unique<State>());
    }
    // Only shrinks: states from n on are released (their storage freed first unless kept).
    void Resize(int32_t n, bool keepElements = false)
    {
        if (n < 0) n = 0;
        if (n >= GetCount()) return;
        if (!keepElements)
            for (int32_t i = n; i < GetCount(); ++i) m_States[size_t(i)]->Free();
        m_States.resize(size_t(n));
    }
    // Releases every state.
    void Clear() { Resize(0); }

    int32_t GetCount() const { return int32_t(m_States.size()); }
    State& operator[](int32_t i) { return *m_States[size_t(i)]; }

private:
    std::vector<std::unique_ptr<State>> m_States;
};

using YBandStateArray = YBandStateArrayT<>;
