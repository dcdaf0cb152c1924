// Helpers of the audio-file tests: outside tools (sox, soxi, flac, lame) as oracles, byte
// builders for hand-made files, and measurements of sample buffers.
#pragma once

#include "support/Oracle.h"
#include "support/TestUtil.h"
#include "io/YSampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// A framework path from an ASCII path.
inline YString PathOf(const std::string& path) { return YString::FromCString(path.c_str()); }

// Runs a shell command; fails the test when it does not succeed.
inline std::string Shell(const std::string& command)
{
    OracleResult r = RunOracle(command);
    EXPECT_EQ(r.status, 0) << command;
    return r.out;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The samples of an audio file as sox decodes them: interleaved floats.
inline std::vector<float> SoxDecode(const std::string& path)
{
    const std::string raw = Shell("sox " + Quoted(path) + " -t f32 -e floating-point -b 32 - 2>/dev/null");
    std::vector<float> out(raw.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * 4);
    return out;
}

struct SoxInfo
{
    int channels = 0;
    double rate = 0;
    int bits = 0;
    long long samples = 0;  // per channel
};

// From soxi's report in one run: channels, rate, the bits of the sample encoding and the length.
inline SoxInfo Soxi(const std::string& path)
{
    SoxInfo info;
    std::istringstream lines(Shell("soxi " + Quoted(path) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const char* value = line.c_str() + colon + 1;
        if (line.rfind("Channels", 0) == 0) info.channels = std::atoi(value);
        if (line.rfind("Sample Rate", 0) == 0) info.rate = std::atof(value);
        if (line.rfind("Sample Encoding", 0) == 0) info.bits = std::atoi(value);
        const size_t equals = line.find(" = ");
        if (line.rfind("Duration", 0) == 0 && equals != std::string::npos)
            info.samples = std::atoll(line.c_str() + equals + 3);
    }
    return info;
}

// Peak (the larger of maximum and minus minimum) and RMS over all channels from `sox -n stat`.
struct SoxStat
{
    double peak = -1;
    double rms = -1;
};

inline SoxStat SoxStatOf(const std::string& path)
{
    const std::string text = Shell("sox " + Quoted(path) + " -n stat 2>&1 | grep -v WARN");
    SoxStat s;
    double maximum = 0, minimum = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const double value = std::atof(line.c_str() + colon + 1);
        if (line.rfind("Maximum amplitude", 0) == 0) maximum = value;
        if (line.rfind("Minimum amplitude", 0) == 0) minimum = value;
        if (line.rfind("RMS     amplitude", 0) == 0) s.rms = value;
    }
    s.peak = std::fmax(maximum, -minimum);
    return s;
}

// Makes a file with sox from its synthesiser: `format` are sox's output options (-b 16, -e
// floating-point, -t aiff, ...), `synth` what follows "synth".
inline void SoxSynth(const std::string& path, int rate, int channels, const std::string& format,
                     const std::string& synth)
{
    Shell("sox -R -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " + format + " " +
          Quoted(path) + " synth " + synth + " 2>/dev/null");
}

inline std::vector<float> Interleaved(const YSampleBuffer& b)
{
    std::vector<float> out;
    for (int32_t f = 0; f < b.GetLength(); ++f)
        for (int32_t c = 0; c < b.GetChannelCount(); ++c) out.push_back(b.GetChannel(c)[f]);
    return out;
}

inline double Peak(const YSampleBuffer& b)
{
    double peak = 0;
    for (int32_t c = 0; c < b.GetChannelCount(); ++c)
        for (int32_t f = 0; f < b.GetLength(); ++f) peak = std::fmax(peak, std::fabs(b.GetChannel(c)[f]));
    return peak;
}

inline double Rms(const YSampleBuffer& b)
{
    double sum = 0;
    for (int32_t c = 0; c < b.GetChannelCount(); ++c)
        for (int32_t f = 0; f < b.GetLength(); ++f) sum += double(b.GetChannel(c)[f]) * b.GetChannel(c)[f];
    const double n = double(b.GetChannelCount()) * b.GetLength();
    return n > 0 ? std::sqrt(sum / n) : 0;
}

// The frequency of a steady tone from the times of its upward zero crossings (interpolated
// between samples), over the middle part of the channel.
inline double ToneFrequency(const float* x, int32_t n, double rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (int32_t i = n / 8; i + 1 < n - n / 8; ++i)
        if (x[i] < 0 && x[i + 1] >= 0)
        {
            const double t = i + double(-x[i]) / double(x[i + 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

// Little-endian and big-endian byte builders for hand-made files.
struct ByteBlock
{
    std::string s;
    ByteBlock& Text(const std::string& t)
    {
        s += t;
        return *this;
    }
    ByteBlock& Le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    ByteBlock& Be(uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    ByteBlock& Fill(size_t n, char c = 0)
    {
        s.append(n, c);
        return *this;
    }
};

// A RIFF/WAVE file: "fmt " with the given fields, the extra chunks before the data chunk, then
// the data chunk.
inline std::string MakeWav(int tag, int channels, int rate, int bits, const std::string& data,
                           const std::string& before = {}, const std::string& after = {})
{
    ByteBlock fmt;
    fmt.Text("fmt ").Le(16, 4).Le(uint32_t(tag), 2).Le(uint32_t(channels), 2).Le(uint32_t(rate), 4);
    fmt.Le(uint32_t(rate * channels * bits / 8), 4).Le(uint32_t(channels * bits / 8), 2).Le(uint32_t(bits), 2);
    ByteBlock body;
    body.Text("WAVE").Text(fmt.s).Text(before).Text("data").Le(data.size(), 4).Text(data);
    if (data.size() & 1) body.Fill(1);
    body.Text(after);
    return ByteBlock().Text("RIFF").Le(body.s.size(), 4).Text(body.s).s;
}

// The 80-bit extended form of a sample rate (a whole number).
inline std::string Extended(double rate)
{
    int exponent = 0;
    const double mantissa = std::frexp(rate, &exponent);  // rate = mantissa 2^exponent, mantissa in [0.5, 1)
    const uint64_t m = uint64_t(std::ldexp(mantissa, 64));
    return ByteBlock().Be(uint64_t(16382 + exponent), 2).Be(m, 8).s;
}
