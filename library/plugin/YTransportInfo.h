// The host transport of one block. Fields the host does not give are -1 (the time signature 4/4).
#pragma once

#include <cstdint>

struct YTransportInfo
{
    enum State : uint8_t
    {
        kPlaying = 1,
        kPositionJumped = 2,
        kPlayStateChanged = 4,
    };

    double m_Tempo = -1.0;             // beats per minute
    double m_MusicalPosition = -1.0;   // block start in quarter notes
    double m_BarStart = -1.0;          // current bar start in quarter notes
    int64_t m_SamplePosition = -1;     // block start in samples
    int32_t m_Numerator = 4;
    int32_t m_Denominator = 4;
    double m_CycleStart = -1.0;
    double m_CycleEnd = -1.0;
    uint8_t m_State = 0;

    // Every value unknown, 4/4.
    void SetUnknown() { *this = YTransportInfo(); }
};
