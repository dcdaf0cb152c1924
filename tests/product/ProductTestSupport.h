// The product as a host creates it: the entry's creation, the adapter's initialisation, then the
// set-up at 48 kHz stereo. Helpers to reach slots, parameters and macro controls by name.
#pragma once

#include "CustomPlugin.h"
#include "CustomPluginControls.h"

#include "parameters/YMultiParameter.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "runtime/YModule.h"

#include "TestText.h"
#include "../dsp/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace product_test
{
inline YAudioPluginDescriptor EntryDescriptor()
{
    YModule::GetByName(YString("Sirelo"));
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    d.m_Module = YModule::Find(YString("Sirelo"));
    return d;
}

// Created, initialised and set up like a host does.
inline std::unique_ptr<CustomPlugin> MakeProduct(double rate = 48000.0)
{
    std::unique_ptr<YAudioPlugin> instance = CreatePluginInstance(EntryDescriptor());
    auto* product = dynamic_cast<CustomPlugin*>(instance.get());
    if (!product) return nullptr;
    instance.release();
    std::unique_ptr<CustomPlugin> owned(product);
    owned->Initialize();
    owned->SetSampleRate(rate);
    owned->SetChannelCount(2);
    owned->Setup();
    return owned;
}

inline YParameterBase* Row(CustomPlugin& p, const char* path)
{
    const int32_t row = p.GetControls().FindExact(YString::FromCString(path));
    return row < 0 ? nullptr : p.GetControls().GetTable().GetParameter(row);
}

inline YAudioPluginModular::Processor& Slot(YAudioPluginModular& p, const char* name)
{
    return p.FindProcessor(YString::FromCString(name));
}

// Stereo blocks of the given lengths through the product's gate; returns both output channels.
inline std::vector<std::vector<float>> Run(CustomPlugin& p, const std::vector<float>& left,
                                           const std::vector<float>& right, const std::vector<int32_t>& blocks)
{
    std::vector<std::vector<float>> out(2, std::vector<float>(left.size(), 0.0f));
    size_t at = 0;
    std::vector<float> in[2], o[2];
    for (int32_t n : blocks)
    {
        if (at >= left.size()) break;
        const size_t m = std::min(size_t(n), left.size() - at);
        for (int c = 0; c < 2; ++c)
        {
            const std::vector<float>& src = c == 0 ? left : right;
            in[c].assign(src.begin() + long(at), src.begin() + long(at + m));
            o[c].assign(m, 0.0f);
        }
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {o[0].data(), o[1].data()};
        p.ProcessAudio_Gate(ins, outs, int32_t(m), nullptr);
        // As the audio rate would: a switch's rebuild on the instance's worker is done before the
        // next block.
        p.WaitForDeferredWork();
        for (int c = 0; c < 2; ++c) std::copy(o[c].begin(), o[c].end(), out[size_t(c)].begin() + long(at));
        at += m;
    }
    return out;
}

// Silence of n samples in 512-sample blocks: lets the macro controls' per-block work run.
inline void Settle(CustomPlugin& p, int32_t n = 48000)
{
    // A quiet tone, so that the instance does not fall asleep on silence.
    std::vector<float> silence(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) silence[size_t(i)] = float(1e-3 * std::sin(0.01 * i));
    Run(p, silence, silence, std::vector<int32_t>(size_t(n / 512 + 1), 512));
}

// The "Transpose" macro (control 7) at its bank "0", which bypasses the first harmonizer: the
// corrected voice then comes out untransposed (the built-in value selects the bank "+2").
inline void TransposeByNothing(CustomPlugin& p)
{
    p.QueueHostAutomation(0, 6, 0.5);
    Settle(p, 24000);
    // A fresh start, so that the quiet tone of the settling leaves nothing in the modules.
    p.Setup();
}
// numpy's correlation of the two channels of each stereo signal, from sample `from` on; empty
// (with a failure added) when the script fails.
inline std::vector<double> ChannelCorrelations(const std::vector<std::vector<std::vector<float>>>& signals,
                                               size_t from = 0)
{
    const char* const script = R"PY(
import sys
import numpy as np
for pair in sys.stdin.read().strip().split('\n\n'):
    l, r = (np.array([float(v) for v in line.split()]) for line in pair.split('\n'))
    print(np.corrcoef(l, r)[0, 1])
)PY";
    std::ostringstream input;
    char number[32];
    for (const auto& signal : signals)
    {
        for (const auto& channel : signal)
        {
            for (size_t i = from; i < channel.size(); ++i)
            {
                std::snprintf(number, sizeof number, "%.9g ", double(channel[i]));
                input << number;
            }
            input << '\n';
        }
        input << '\n';
    }
    const PythonResult r = RunPython(script, input.str());
    std::vector<double> figures;
    if (r.status != 0)
    {
        ADD_FAILURE() << r.out;
        return figures;
    }
    for (const auto& row : ParseRows(r.out)) figures.insert(figures.end(), row.begin(), row.end());
    return figures;
}

}  // namespace product_test
