// What the module tests share: a module set up as the engine sets up a slot's module (rate,
// channels, input buses) and driven block by block through the instance's gate, parameter
// values set as an automation write sets them, signals, levels, and the python oracles in
// tests/modules/oracles/.
#pragma once

#include "support/Oracle.h"
#include "support/TestPaths.h"

#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace module_test
{
using Signal = std::vector<float>;
using Signals = std::vector<Signal>;

inline YString Text(const char* s) { return YString::FromCString(s); }
inline std::string Utf8(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

inline YAudioPluginDescriptor Descriptor(const char* name = "Sirelo")
{
    YAudioPluginDescriptor d;
    d.m_Name = Text(name);
    return d;
}

// A module after Initialize and set-up; Run feeds whole signals through the gate in blocks.
template <class Module>
struct Rig
{
    explicit Rig(std::unique_ptr<Module> made, int32_t channelCount = 2, double rate = 48000.0, int32_t inputBuses = 1,
                 bool prepare = true)
        : owner(std::move(made)), module(*owner), channels(channelCount), buses(inputBuses)
    {
        module.SetSleepOnSilence(false);
        if (prepare) SetUp(rate);
    }
    // As a host does before it deletes an instance: the worker that the set-up started stops
    // while the whole module still exists.
    ~Rig()
    {
        if (owner) owner->StopDeferredWorker();
    }
    Rig(Rig&&) = default;
    void SetUp(double rate)
    {
        module.Initialize();
        module.SetSampleRate(rate);
        module.SetChannelCount(channels);
        // A standalone instance carries more than two channels in its surround mode only.
        if (channels > 2)
        {
            module.SetChannelMode(YAudioPlugin::kModeSurround);
            for (int32_t c = 0; c < channels; ++c) module.SetSurroundChannelEnabled(c, true);
        }
        module.SetBusCounts(buses, 1);
        module.Setup();
    }

    // main[c] on bus 0, side[c] (when given) on bus 1; returns the output channels.
    Signals Run(const Signals& main, const Signals& side = {}, int32_t block = 256)
    {
        const int32_t stride = std::max(module.GetChannelStride(), channels);
        const size_t n = main[0].size();
        const size_t outCount = size_t(channels), inCount = size_t(stride * std::max(buses, 1));
        const size_t blockLength = size_t(block), strideCount = size_t(stride);
        Signals out(outCount, Signal(n));
        std::vector<Signal> bin(inCount, Signal(blockLength)), bout(strideCount, Signal(blockLength));
        std::vector<float*> ip(bin.size(), nullptr), op(bout.size(), nullptr);
        for (size_t at = 0; at < n; at += size_t(block))
        {
            const int32_t m = int32_t(std::min<size_t>(size_t(block), n - at));
            for (int32_t b = 0; b < std::max(buses, 1); ++b)
                for (int32_t c = 0; c < channels; ++c)
                {
                    const Signals& src = b == 0 ? main : side;
                    const size_t k = size_t(b * stride + c);
                    if (b > 0 && src.empty())
                    {
                        ip[k] = ip[size_t(c)];  // no side chain: the main buffers again
                        continue;
                    }
                    std::copy_n(src[size_t(c)].data() + at, m, bin[k].data());
                    ip[k] = bin[k].data();
                }
            for (int32_t c = 0; c < channels; ++c) op[size_t(c)] = bout[size_t(c)].data();
            module.ProcessAudio_Gate(ip.data(), op.data(), m, nullptr);
            for (int32_t c = 0; c < channels; ++c) std::copy_n(bout[size_t(c)].data(), m, out[size_t(c)].data() + at);
        }
        return out;
    }

    std::unique_ptr<Module> owner;
    Module& module;
    int32_t channels;
    int32_t buses;
};

// An automation write: the processing target moves (and the shown value with it); with ramp
// the next block glides from the previous block's value, else it starts there.
inline void SetValue(YParameterDouble& p, double v, bool ramp = false)
{
    p.Value().Set(v);
    p.SetTarget(v);
    if (!ramp) p.SetPrevious(v);
    p.NotifyChanged();
}

// Host automation of every automatable parameter before block number `block`: each moves to
// one of a few stops (both ends, the middle and points between), the stops walking with the block
// so that neighbouring parameters and blocks differ. Continuous parameters get a new target,
// switches, groups and menus a new value. Allocates nothing itself.
inline void AutomateEveryParameter(YAudioPlugin& m, int32_t block)
{
    static constexpr double kStops[] = {0.0, 1.0, 0.5, 0.1, 0.9, 0.3, 0.7};
    constexpr int32_t kStopCount = int32_t(std::size(kStops));
    for (int32_t i = 0; i < m.GetParameterCount(); ++i)
    {
        YParameter* p = m.GetParameter(i);
        if (!p->HasOption(YParameter::kOptionAutomatable)) continue;
        const double x = kStops[(block + 3 * i) % kStopCount];
        if (dynamic_cast<YParameterDouble*>(p))
            p->SetTargetNormalized(x);
        else
            p->SetNormalized(x);
    }
}

inline Signal Constant(size_t n, float v) { return Signal(n, v); }
inline Signal Sine(size_t n, double frequency, double amplitude, double rate = 48000.0, double phase = 0.0)
{
    Signal s(n);
    for (size_t i = 0; i < n; ++i) s[i] = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate + phase));
    return s;
}
inline double Rms(const Signal& s, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(1, s.size() - from)));
}
inline double Peak(const Signal& s, size_t from = 0)
{
    double p = 0.0;
    for (size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(double(s[i])));
    return p;
}
inline double Db(double linear) { return 20.0 * std::log10(std::max(linear, 1e-30)); }

// Runs tests/modules/oracles/<script> with the lines on its standard input; the numbers of
// its output, line by line.
inline std::vector<std::vector<double>> Oracle(const std::string& script, const std::string& lines,
                                               const std::string& arguments = "")
{
    const std::string path = PathFromEnvironment("SIRELO_SOURCE_DIR") + "/tests/modules/oracles/" + script;
    // The system's python carries numpy and scipy; a python of the user's own may not.
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const OracleResult r = RunOracle(python + " '" + path + "' " + arguments, lines);
    std::vector<std::vector<double>> rows;
    if (r.status != 0) return rows;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::vector<double> row;
        double v;
        while (fields >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A signal as a raw float file for the oracles; the caller removes it.
inline std::string FloatFile(const Signal& s, const std::string& stem)
{
    const std::string path = TempPath(stem) + ".f32";
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(float)));
    return path;
}

// min and max of the transfer magnitude (dB) from in to out between low and high hertz (scipy).
inline std::vector<double> TransferDb(const Signal& in, const Signal& out, double low, double high,
                                      double rate = 48000.0)
{
    const std::string a = FloatFile(in, "transfer_in"), b = FloatFile(out, "transfer_out");
    const auto rows = Oracle("transfer_db.py", "",
                             "'" + a + "' '" + b + "' " + std::to_string(rate) + " " + std::to_string(low) + " " +
                                 std::to_string(high));
    std::remove(a.c_str());
    std::remove(b.c_str());
    return rows.empty() ? std::vector<double>{} : rows[0];
}

// min and max of the magnitude response (dB) of an impulse response between low and high hertz
// (scipy).
inline std::vector<double> ResponseDb(const Signal& impulseResponse, double low, double high, double rate = 48000.0)
{
    const std::string a = FloatFile(impulseResponse, "response");
    const auto rows = Oracle("response_db.py", "",
                             "'" + a + "' " + std::to_string(rate) + " " + std::to_string(low) + " " + std::to_string(high));
    std::remove(a.c_str());
    return rows.empty() ? std::vector<double>{} : rows[0];
}

// Peak amplitudes of harmonics 1 .. count of f0 in a signal (scipy).
inline std::vector<double> Harmonics(const Signal& s, double f0, int32_t count, double rate = 48000.0)
{
    const std::string a = FloatFile(s, "harmonics");
    const auto rows =
        Oracle("harmonics.py", "", "'" + a + "' " + std::to_string(rate) + " " + std::to_string(f0) + " " + std::to_string(count));
    std::remove(a.c_str());
    return rows.empty() ? std::vector<double>{} : rows[0];
}

// The RMS level of a mono float signal as sox's stats measure it ("RMS lev dB"), NaN when sox
// gives none.
inline double SoxRmsDb(const Signal& s, double rate = 48000.0)
{
    const std::string path = FloatFile(s, "sox_rms");
    const OracleResult r = RunOracle("sox -t f32 -r " + std::to_string(int(rate)) + " -c 1 '" + path +
                                     "' -n stats 2>&1 | awk '/RMS lev dB/ {print $4}'");
    std::remove(path.c_str());
    try
    {
        return std::stod(r.out);
    }
    catch (...)
    {
        return std::nan("");
    }
}
}  // namespace module_test
