// A processor module made by its factory and driven as a host drives it: attached to a host
// interface that answers nothing, set up at a rate and channel count, fed whole signals in blocks.
// Also what several module tests share: the parameter setter that announces a change as an edit
// does, stored attributes and stores, test signals and the registry's factories.
#pragma once

#include "core/YVariant.h"
#include "engine/YQuintorEngine.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "modules/YBuiltModules.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace module_test_host
{
inline YString Text(const char* s) { return YString::FromCString(s); }

inline std::string Utf8(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

class QuietHost : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
};
using Host = QuietHost;

// Sets a stored attribute to a text, an integer or a number, as a foreign or damaged tree may.
template <class T>
void SetStoredAttribute(YDataTreeNode& node, const char* key, T value)
{
    YVariant v;
    if constexpr (std::is_same_v<T, const char*>)
        v.SetText(YString::FromCString(value));
    else if constexpr (std::is_integral_v<T>)
        v.SetInt(int32_t(value));
    else
        v.SetDouble(value);
    node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v);
}

// The instance's settings stored into a node, or loaded from it.
inline void StoreModule(YAudioPlugin& module, YDataTreeNode& node, bool storing)
{
    YStoreContext context;
    context.m_Flags = storing ? YStoreContext::kStore : YStoreContext::kCurrentKeys;
    context.m_Node = &node;
    module.Store(context);
}

using Signal = std::vector<float>;
using Signals = std::vector<Signal>;

// M is the module class; its static Create is the registry factory.
template <class M>
struct ModuleInstance
{
    explicit ModuleInstance(double rate = 48000.0, int32_t channels = 2, const char* name = "Sirelo")
    {
        YAudioPluginDescriptor d;
        d.m_Name = Text(name);
        auto made = M::Create(d);
        module = static_cast<M*>(made.get());
        module->SetSleepOnSilence(false);
        host.AttachPlugin(std::move(made), Text("Test"));
        host.SetSampleRate(rate);
        host.SetChannelCounts(channels, channels);
        host.UpdateSetup(false);
    }

    // Whole signals through the host's block road in blocks of `block` samples.
    Signals Run(const Signals& in, int block = 256)
    {
        const size_t channels = in.size();
        const int n = int(in[0].size());
        Signals out(channels, Signal(in[0].size()));
        Signals bin(channels, Signal(size_t(block))), bout(channels, Signal(size_t(block)));
        // The host's arrays hold every bus at the instance's stride; channels past the signals
        // stay null (the host gives them its scratch).
        const size_t stride = std::max(size_t(std::max(module->GetChannelStride(), 0)), channels);
        std::vector<float*> ip(stride * size_t(std::max(module->GetInputBusCount(), 1)), nullptr),
            op(stride * size_t(std::max(module->GetOutputBusCount(), 1)), nullptr);
        for (int at = 0; at < n; at += block)
        {
            const int m = std::min(block, n - at);
            for (size_t k = 0; k < channels; ++k)
            {
                std::copy_n(in[k].data() + at, m, bin[k].data());
                ip[k] = bin[k].data();
                op[k] = bout[k].data();
            }
            host.ProcessAudio(ip.data(), op.data(), m);
            for (size_t k = 0; k < channels; ++k) std::copy_n(bout[k].data(), m, out[k].data() + at);
        }
        return out;
    }

    QuietHost host;
    M* module = nullptr;
};

// Sets a parameter as an edit does: the shown value, then the processing target (which marks the
// owner for its next block).
inline void SetNormalized(YParameterBase& p, double x)
{
    p.SetNormalized(x);
    p.SetTargetNormalized(x);
}

// The registry's entry for a type name in an engine made with the built modules registered, and a
// module made by its factory.
struct RegistryMade
{
    YString category;
    std::unique_ptr<YAudioPlugin> module;
};
inline RegistryMade MakeFromRegistry(const char* typeName)
{
    YRegisterBuiltModules();
    YAudioPluginDescriptor d;
    d.m_Name = Text("Sirelo");
    YQuintorEngine engine(d);
    const YModuleType* type = engine.GetRegistry().FindType(Text(typeName));
    if (!type) return {};
    return {type->Category, type->Factory(d)};
}

// Stored-settings attributes for the load tests ("#" marks the current parameter keys).
inline void SetNumberAttribute(YDataTreeNode& node, const char* key, double value) { SetStoredAttribute(node, key, value); }
inline void SetTextAttribute(YDataTreeNode& node, const char* key, const char* value) { SetStoredAttribute(node, key, value); }
inline void SetParameterMarker(YDataTreeNode& node)
{
    YVariant v;
    v.SetBool(true);
    node.SetAttribute(YHashedKey::FromText(Text("#")), v);
}

inline Signal Impulse(size_t n)
{
    Signal s(n, 0.0f);
    s[0] = 1.0f;
    return s;
}

inline Signal Sine(double hz, double rate, size_t n, double amplitude = 0.5)
{
    Signal s(n);
    for (size_t i = 0; i < n; ++i) s[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    return s;
}

// The magnitude in dB of a response at one frequency (a direct transform of the whole response).
inline double ResponseDb(const Signal& h, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = -2.0 * std::numbers::pi * hz / rate;
    for (size_t i = 0; i < h.size(); ++i) sum += double(h[i]) * std::polar(1.0, w * double(i));
    return 20.0 * std::log10(std::max(std::abs(sum), 1e-30));
}

inline double Rms(const Signal& s, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(1, s.size() - from)));
}
}  // namespace module_test_host
