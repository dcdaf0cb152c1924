#include "simd/YSimdFilterKernels.h"

#include "platform/ipp/IppSignal.h"

#include <algorithm>
#include <cstring>

Y_SIMD_KERNEL_ENTRY(VecBiquadFilterDouble, &YSimdSse2::VecBiquadFilterDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadFilterDoubleScratch, &YSimdSse2::VecBiquadFilterDoubleScratch, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadFilter, &YSimdSse2::VecBiquadFilter, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadFilterSaturated, &YSimdSse2::VecBiquadFilterSaturated, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecOnePoleFilter, &YSimdSse2::VecOnePoleFilter, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecIIR4FilterDouble, &YSimdSse2::VecIIR4FilterDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(CombineBiquadPair, &YSimdSse2::CombineBiquadPair, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(BuildBiquadStepTable, &YSimdSse2::BuildBiquadStepTable, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(BuildIIR4StepTable, &YSimdSse2::BuildIIR4StepTable, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadCascade, &YSimdSse2::VecBiquadCascade, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadCascadeIndirect, &YSimdSse2::VecBiquadCascadeIndirect, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadCascadeDouble, &YSimdSse2::VecBiquadCascadeDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBiquadCascadeIndirectDouble, &YSimdSse2::VecBiquadCascadeIndirectDouble, nullptr, nullptr);

YBiquadDesign::~YBiquadDesign() = default;

YBiquadDesign::YBiquadDesign(const YBiquadDesign& other)
{
    *this = other;
}

YBiquadDesign& YBiquadDesign::operator=(const YBiquadDesign& other)
{
    if (this == &other)
        return *this;
    GainDb = other.GainDb;
    Frequency = other.Frequency;
    SampleRate = other.SampleRate;
    Q = other.Q;
    b0 = other.b0;
    a1n = other.a1n;
    b1 = other.b1;
    a2n = other.a2n;
    b2 = other.b2;
    Pairable = other.Pairable;
    Type = other.Type;
    CosOmega = other.CosOmega;
    Alpha = other.Alpha;
    Omega = other.Omega;
    // The tables belong to the record they sit in: this one rebuilds its own when next used, and
    // a pair record it already owns is recombined then.
    Changed = 1;
    StepTable = nullptr;
    return *this;
}

YBiquadPairTable* YKernelState::GetTransitionTable(YBiquadDesign* first, YBiquadDesign* second,
                                                   YBiquadState* firstState, YBiquadState* secondState)
{
    YBiquadPairTable* table = first->PairTable.get();
    if (table && !first->Changed && !second->Changed)
        return table;
    if (!table)
    {
        first->PairTable = std::make_unique<YBiquadPairTable>();
        table = first->PairTable.get();
        // The two states now hold the pair's fourth-order memory; start it from silence.
        if (firstState)
            *firstState = YBiquadState{};
        if (secondState)
            *secondState = YBiquadState{};
    }
    if (!first->StepTable || first->Changed)
        YSimdKernelTable::BuildBiquadStepTable(first);
    if (!second->StepTable || second->Changed)
        YSimdKernelTable::BuildBiquadStepTable(second);
    YSimdKernelTable::CombineBiquadPair(table, first, second);
    return table;
}
