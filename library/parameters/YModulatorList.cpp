#include "parameters/YModulatorList.h"

#include "parameters/YModulator.h"

#include <algorithm>
#include <new>

// ---- YModulationVoice -----------------------------------------------------------------------

void YModulationVoice::Prepare(int32_t sourceCount, int32_t blockSize, int32_t driftRecords)
{
    if (sourceCount > 0 && size_t(sourceCount) > m_Sources.size()) m_Sources.resize(size_t(sourceCount));
    if (sourceCount > 0 && size_t(sourceCount + 7) / 8 > m_Active.size()) m_Active.resize(size_t(sourceCount + 7) / 8, 0);
    if (blockSize > 0)
    {
        for (SourceRecord& record : m_Sources)
        {
            const int32_t length = record.m_Length;
            MakeRoom(record, blockSize);
            record.m_Length = length;
        }
    }
    if (driftRecords > 0) m_Drift.reserve(size_t(driftRecords));
}

YModulationVoice::SourceRecord& YModulationVoice::Record(int32_t source)
{
    if (size_t(source) >= m_Sources.size()) m_Sources.resize(size_t(source) + 1);
    return m_Sources[size_t(source)];
}

void YModulationVoice::SetSourceActive(int32_t source, bool active)
{
    if (source < 0) return;
    if (size_t(source / 8) >= m_Active.size()) m_Active.resize(size_t(source / 8) + 1, 0);
    const uint8_t bit = uint8_t(1u << (source % 8));
    m_Active[size_t(source / 8)] = uint8_t(active ? m_Active[size_t(source / 8)] | bit : m_Active[size_t(source / 8)] & ~bit);
}

bool YModulationVoice::IsSourceActive(int32_t source) const
{
    if (source < 0 || size_t(source / 8) >= m_Active.size()) return false;
    return (m_Active[size_t(source / 8)] >> (source % 8)) & 1;
}

void YModulationVoice::SetSourceState(int32_t source, void* state)
{
    if (source < 0) return;
    SourceRecord& record = Record(source);
    record.m_State = state;
    record.m_HasState = state != nullptr;
}

void* YModulationVoice::GetSourceState(int32_t source) const
{
    if (source < 0 || size_t(source) >= m_Sources.size()) return nullptr;
    const SourceRecord& record = m_Sources[size_t(source)];
    return record.m_HasState ? record.m_State : nullptr;
}

void YModulationVoice::StartBlock()
{
    for (SourceRecord& record : m_Sources) record.m_Rendered = 0;
    m_DriftCursor = 0;
}

double YModulationVoice::NextRandom()
{
    m_Random = (m_Random * 25214903917ull + 11) & ((uint64_t(1) << 48) - 1);
    const uint32_t u = uint32_t(m_Random >> 16);
    // All bits set would give exactly 1; the draw stays below it.
    return u == 0xFFFFFFFFu ? 0.0 : double(u) / 4294967295.0;
}

YModulationDriftState& YModulationVoice::NextDriftState()
{
    if (m_DriftCursor < m_Drift.size()) return m_Drift[m_DriftCursor++];
    if (m_Drift.size() == m_Drift.capacity())
    {
        // Below 16 records one more; from 16 on up to the next power of two.
        size_t count = m_Drift.size();
        size_t grown = count + 1;
        if (count >= 16)
        {
            size_t fill = count;
            for (size_t shift = 1; shift < sizeof(size_t) * 8; shift <<= 1) fill |= fill >> shift;
            grown = fill + 1;
        }
        m_Drift.reserve(grown);
    }
    YModulationDriftState state;
    for (float& y : state.m_Y) y = float(NextRandom());
    m_Drift.push_back(state);
    return m_Drift[m_DriftCursor++];
}

void YModulationVoice::MakeRoom(SourceRecord& record, int32_t n)
{
    if (record.m_Length < n)
    {
        int32_t capacity = n;
        if (n >= 3)
        {
            capacity = 1;
            while (capacity < n) capacity <<= 1;
        }
        if (capacity > record.m_Capacity)
        {
            void* p = std::aligned_alloc(32, (size_t(capacity) * sizeof(float) + 31) & ~size_t(31));
            if (!p) throw std::bad_alloc();
            record.m_Buffer.reset(static_cast<float*>(p));
            record.m_Capacity = capacity;
        }
    }
    record.m_Length = n;
}

// ---- YModulatorList -------------------------------------------------------------------------

int32_t YModulatorList::Add(YModulator* modulator)
{
    m_Modulators.push_back(modulator);
    return GetCount() - 1;
}

int32_t YModulatorList::FindExact(const YString& name) const
{
    for (size_t i = 0; i < m_Modulators.size(); ++i)
        if (m_Modulators[i] && m_Modulators[i]->GetName() == name) return int32_t(i);
    return -1;
}

int32_t YModulatorList::FindByName(const YString& name) const
{
    const int32_t found = FindExact(name);
    if (found >= 0) return found;
    // Older stores named note sources "Note velocity" where the source is now "Velocity".
    if (name.GetLength() > 5 && name.CompareNoCase(0, YString("Note "), 0, 5) == 0)
    {
        YString rest = name.Mid(5, name.GetLength() - 5);
        const char16_t first = rest[0];
        if (first >= u'a' && first <= u'z')
        {
            YString upper;
            upper.Append(char16_t(first - u'a' + u'A'));
            upper.Append(rest.Mid(1, rest.GetLength() - 1));
            rest = upper;
        }
        return FindExact(rest);
    }
    return -1;
}

float* YModulatorList::GetSourceBlock(YModulationVoice& voice, YParameter* owner, int32_t s, int32_t n)
{
    if (s < 0) return nullptr;
    YModulationVoice::SourceRecord& record = voice.Record(s);
    YModulator* modulator = Get(s);
    if (modulator && voice.IsSourceActive(s))
    {
        if (record.m_Rendered != 0 && !modulator->RendersPerRequest() && record.m_Length >= n)
            return record.m_Buffer.get();
        record.m_Rendered = uint16_t(std::min(n, 0xFFFF));
        YModulationVoice::MakeRoom(record, n);
        modulator->RenderBlock(&voice, record.m_HasState ? record.m_State : nullptr, owner, record.m_Buffer.get(), n);
        return record.m_Buffer.get();
    }
    record.m_Rendered = uint16_t(std::min(n, 0xFFFF));
    YModulationVoice::MakeRoom(record, n);
    std::fill(record.m_Buffer.get(), record.m_Buffer.get() + n, 0.0f);
    return record.m_Buffer.get();
}
