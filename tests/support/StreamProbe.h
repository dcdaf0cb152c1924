// A stream for tests of the shared stream operations: reads from a byte string, records every
// Write call, and keeps every other operation at the base class's default.
#pragma once

#include "core/YStream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class StreamProbe : public YStream
{
public:
    explicit StreamProbe(std::string source = {}) : m_Source(std::move(source)) {}

    void Write(const void* data, int64_t n) override
    {
        m_Writes.push_back(n);
        m_Written.append(static_cast<const char*>(data), size_t(n));
    }
    int64_t Read(void* buffer, int64_t n) override
    {
        ++m_Reads;
        const int64_t count = std::min<int64_t>(n, int64_t(m_Source.size()) - m_Position);
        if (count <= 0) return 0;
        std::memcpy(buffer, m_Source.data() + m_Position, size_t(count));
        m_Position += count;
        return count;
    }

    std::string m_Source;
    int64_t m_Position = 0;
    int64_t m_Reads = 0;
    std::vector<int64_t> m_Writes;
    std::string m_Written;
};

// A probe that also reports its position and size, as a forward-only filter stream does.
class PositionedProbe : public StreamProbe
{
public:
    using StreamProbe::StreamProbe;
    int64_t GetPosition() override { return m_Position; }
    int64_t GetSize() override { return int64_t(m_Source.size()); }
};
