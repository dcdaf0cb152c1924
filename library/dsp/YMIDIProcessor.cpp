#include "dsp/YMIDIProcessor.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YRounding.h"

#include <algorithm>
#include <cmath>

void YMIDIOutput::SendMIDIEvent(int32_t, const uint8_t*) {}

void YMIDIOutput::SendNote(int32_t sampleOffset, int32_t channel, int32_t note, double velocity, bool on)
{
    // The default rounding mode rounds ties to even.
    const double v = std::clamp(YRoundHalfEven(velocity * 127.0), 0.0, 127.0);
    const uint8_t bytes[4] = {uint8_t((on ? 0x90 : 0x80) | (channel & 0x0F)), uint8_t(note & 0x7F), uint8_t(v), 1};
    SendMIDIEvent(sampleOffset, bytes);
}

bool YMIDIProcessor::ProcessMIDIEvent(int32_t sampleOffset, const uint8_t* bytes)
{
    bool result = false;
    const bool finished = YCatchConvention("YMIDIProcessor::ProcessMIDIEvent", [&] {
        YLock guard(GetLock());
        const uint8_t status = bytes[0];
        if (status < 0x80 || status > 0xEF) return;  // data bytes and system messages
        const uint8_t channel = status & 0x0F;
        const double time = double(sampleOffset) * m_Tempo / (m_SampleRate * 60.0) + m_Position;
        // Data bytes are seven bits wide; a stray high bit must not push values out of range.
        const uint8_t data1 = bytes[1] & 0x7F;
        YMIDINoteEvent event;
        event.m_SampleOffset = sampleOffset;
        event.m_Time = time;
        event.m_Channel = channel;
        switch (status & 0xF0)
        {
        case 0x80:
        case 0x90:
        {
            const uint8_t v = bytes[2] & 0x7F;
            event.m_Note = data1;
            // A note-on of velocity 0 is a note-off (the running-status habit of many senders).
            event.m_Kind = ((status & 0xF0) == 0x90 && bytes[2] != 0) ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
            event.m_Velocity = v / 127.0;
            ProcessNotePerform(event, true);
            result = true;
            break;
        }
        case 0xA0:
        {
            const uint8_t v = bytes[2] & 0x7F;
            event.m_Note = data1;
            event.m_Kind = YMIDINoteEvent::kPressure;
            event.m_Velocity = v > 0 ? (v - 1) / 127.0 : 0.0;
            ProcessAftertouch(event);
            result = true;
            break;
        }
        case 0xB0:
        {
            int32_t number = data1;
            const uint8_t v = bytes[2] & 0x7F;
            double value = (std::max<int32_t>(v, 1) - 1) / 126.0;
            int32_t bankValue = v;
            if (number >= 32 && number <= 63 && number - 32 == m_CoarseController)
            {
                const int32_t w = int32_t(m_CoarseValue) << 7 | v;
                value = (std::max(w, 1) - 1) / 16382.0;
                bankValue = w;
                m_CoarseController = -1;
                number -= 32;
            }
            else if (number <= 31)
            {
                m_CoarseController = int8_t(number);
                m_CoarseValue = v;
            }
            if (number == 0) m_Bank[channel] = bankValue;
            result = ProcessMIDIController(sampleOffset, time, channel, int8_t(number), value);
            break;
        }
        case 0xC0:
            ProcessProgramChange(sampleOffset, time, channel, data1);
            break;
        case 0xD0:
        {
            event.m_Note = YMIDINoteEvent::kChannelPressureNote;
            event.m_Kind = YMIDINoteEvent::kPressure;
            event.m_Velocity = data1 > 0 ? (data1 - 1) / 127.0 : 0.0;
            ProcessAftertouch(event);
            result = true;
            break;
        }
        case 0xE0:
        {
            const int32_t raw = int32_t(bytes[2] & 0x7F) << 7 | data1;
            ProcessPitchBend(sampleOffset, time, channel, (raw - 8192) / 8192.0);
            result = true;
            break;
        }
        default:
            break;
        }
    });
    return finished && result;
}
