// vst2probe: loads a library as a Linux VST 2 host does (dlopen, VSTPluginMain with a host
// callback) and prints and checks what a host sees: the refusal of a host that answers version 0,
// the effect record, the names, the pins, canDo, a sine through processReplacing, a mono host's
// layout, parameter clamping and the state chunk's round trip.
//
//   vst2probe <library.so | bundle.vst3> [--any-gain | --skip-audio] [--editor]
//
// The sine check expects the test instance's gain of one half; with --any-gain it only requires a
// finite output that is not silent. With --editor the test bundle's editor is opened in an X
// window of the probe's (effEditOpen with its id), pumped through effEditIdle, closed and opened
// again.
//
// Exit status 0 when every check passes; 77 when the editor checks found no X server.
#include "platform/vst2/Vst2Abi.h"

#include "../probesupport/ProbeSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../probesupport/ProbeEditor.h"

using namespace Vst2;
using probe::Check;

namespace
{
int32_t g_Version = 2400;


intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion: return g_Version;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "vst2probe");
        return 1;
    default: return 0;
    }
}

intptr_t Call(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

std::string FourChars(int32_t v)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
    return s;
}

// A sine of 1 kHz at 44.1 kHz through processReplacing; the ratio of output to input RMS per
// output channel.
std::vector<double> SineGain(AEffect* e, int32_t inChannels, int32_t outChannels)
{
    constexpr int32_t kFrames = 512;
    std::vector<std::vector<float>> in(static_cast<size_t>(inChannels), std::vector<float>(static_cast<size_t>(kFrames)));
    std::vector<std::vector<float>> out(static_cast<size_t>(outChannels), std::vector<float>(static_cast<size_t>(kFrames), 9.0f));
    for (int32_t i = 0; i < kFrames; ++i)
        for (auto& c : in) c[size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    std::vector<float*> ip, op;
    for (auto& c : in) ip.push_back(c.data());
    for (auto& c : out) op.push_back(c.data());
    std::vector<double> gains;
    double inSum = 0.0;
    for (int32_t i = kFrames / 2; i < kFrames; ++i) inSum += double(in[0][size_t(i)]) * in[0][size_t(i)];
    // A few blocks, so that parameter ramps and the bypass fade have settled.
    for (int block = 0; block < 8; ++block) e->processReplacing(e, ip.data(), op.data(), kFrames);
    for (auto& c : out)
    {
        double sum = 0.0;
        bool finite = true;
        for (int32_t i = kFrames / 2; i < kFrames; ++i)
        {
            finite = finite && std::isfinite(c[size_t(i)]);
            sum += double(c[size_t(i)]) * c[size_t(i)];
        }
        gains.push_back(finite ? std::sqrt(sum / inSum) : -1.0);
    }
    return gains;
}

// The editor in the host's window: its rectangle, open, shown, closed, opened again.
void CheckEditor(AEffect* e, probe::HostWindow& window)
{
    ERect* rect = nullptr;
    Check(Call(e, effEditGetRect, 0, 0, &rect) == 1 && rect && rect->top == 0 && rect->left == 0 &&
              rect->right == probe::kEditorWidth && rect->bottom == probe::kEditorHeight,
          "effEditGetRect gives the editor's size");
    auto idle = [e] {
        Call(e, effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    void* parent = reinterpret_cast<void*>(uintptr_t(window.Id()));
    Check(Call(e, effEditOpen, 0, 0, parent) == 1, "effEditOpen takes the host's X window id");
    probe::CheckEditorEmbedded(window, "VST 2", idle);
    Call(e, effEditClose);
    probe::CheckEditorRemoved(window, "VST 2", idle);
    Check(Call(e, effEditOpen, 0, 0, parent) == 1, "effEditOpen again");
    probe::CheckEditorEmbedded(window, "VST 2 reopened", idle);
    Call(e, effEditClose);
    probe::CheckEditorRemoved(window, "VST 2 reopened", idle);
}
}  // namespace

int main(int argc, char** argv)
{
    probe::Options options;
    if (!probe::ParseArguments(argc, argv, "vst2probe", options)) return 2;
    const bool anyGain = options.anyGain, skipAudio = options.skipAudio;
    // The X server comes first: the library's window system takes the display it finds at its start.
    probe::HostWindow window;
    std::string noDisplay;
    const bool haveDisplay = options.editor && window.Open(noDisplay);
    void* library = probe::OpenLibrary(options.path);
    if (!library) return 1;
    using Entry = AEffect* (*)(HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    Check(entry != nullptr, "VSTPluginMain is exported");
    if (!entry) return 1;
    Check(dlsym(library, "main") == reinterpret_cast<void*>(entry) &&
              dlsym(library, "MAIN") == reinterpret_cast<void*>(entry),
          "main and MAIN are VSTPluginMain");

    g_Version = 0;
    Check(entry(&Host) == nullptr, "a host answering version 0 gets no effect");
    g_Version = 2400;
    AEffect* e = entry(&Host);
    Check(e != nullptr, "a 2.4 host gets an effect");
    if (!e) return 1;
    std::printf("effect: magic '%s' id '%s' flags %d programs %d parameters %d inputs %d outputs %d delay %d\n",
                FourChars(e->magic).c_str(), FourChars(e->uniqueID).c_str(), e->flags, e->numPrograms, e->numParams,
                e->numInputs, e->numOutputs, e->initialDelay);
    Check(e->magic == kEffectMagic, "magic 'VstP'");
    Check(e->uniqueID == FourCC('S', 'r', 'l', 'o'), "unique id 'Srlo'");
    Check(e->flags == (effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks),
          "flags: editor, replacing, program chunks (1|16|32)");
    Check(e->numPrograms == 1, "one program");
    Check(Call(e, effIdentify) == kEffectIdentity, "effIdentify answers 'NvEf'");
    Check(Call(e, effGetVstVersion) == kVstVersion, "VST version 2400");
    Call(e, effOpen);
    Call(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Call(e, effSetBlockSize, 0, 512);

    char text[256] = {};
    Call(e, effGetEffectName, 0, 0, text);
    std::string effectName = text;
    Call(e, effGetVendorString, 0, 0, text);
    std::string vendor = text;
    std::printf("name \"%s\" vendor \"%s\" version %ld\n", effectName.c_str(), vendor.c_str(),
                long(Call(e, effGetVendorVersion)));
    Check(effectName == "Sirelo" && vendor == "Brackenfold" && Call(e, effGetVendorVersion) == 67328,
          "name Sirelo, vendor Brackenfold, version 67328");

    const int32_t inputs = e->numInputs;
    const int32_t outputs = e->numOutputs;
    VstPinProperties pin{};
    const bool first = Call(e, effGetInputProperties, 0, 0, &pin) == 1;
    std::printf("input pin 0: \"%s\" flags %d arrangement %d\n", pin.label, pin.flags, pin.arrangementType);
    Check(first && std::string(pin.label) == "In 1" && pin.flags == (kVstPinIsActive | kVstPinIsStereo) &&
              pin.arrangementType == kSpeakerArrStereo,
          "input pin 0 is \"In 1\", stereo");
    Check(Call(e, effGetInputProperties, inputs, 0, &pin) == 0, "input pin at C × buses is refused");
    Check(Call(e, effGetOutputProperties, outputs, 0, &pin) == 0, "output pin at C × buses is refused");
    Check(Call(e, effCanDo, 0, 0, const_cast<char*>("bypass")) == -1, "canDo bypass answers -1");
    Check(Call(e, effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")) == 1, "canDo receiveVstTimeInfo answers 1");

    Call(e, effMainsChanged, 0, 1);
    if (!skipAudio)
    {
        const std::vector<double> gains = SineGain(e, inputs, outputs);
        for (size_t c = 0; c < gains.size(); ++c) std::printf("sine gain, output %zu: %.6f\n", c, gains[c]);
        bool ok = !gains.empty();
        for (double g : gains) ok = ok && (anyGain ? g > 1e-3 : std::fabs(g - 0.5) < 1e-3);
        Check(ok, anyGain ? "a sine comes out, finite and not silent" : "a sine comes out at the gain of one half");

        // A mono host: one input channel feeds both slots of the stereo bus.
        VstSpeakerArrangement mono{}, stereo{};
        mono.type = kSpeakerArrMono;
        mono.numChannels = 1;
        stereo.type = kSpeakerArrStereo;
        stereo.numChannels = 2;
        Call(e, effMainsChanged, 0, 0);
        Check(Call(e, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &stereo) == 1,
              "a mono-in, stereo-out arrangement is taken");
        Call(e, effMainsChanged, 0, 1);
        const std::vector<double> monoGains = SineGain(e, 1, 2);
        std::printf("mono host, outputs: %.6f %.6f\n", monoGains[0], monoGains[1]);
        bool monoOk = true;
        for (double g : monoGains) monoOk = monoOk && (anyGain ? g > 1e-3 : std::fabs(g - 0.5) < 1e-3);
        Check(monoOk, "a mono host's channel feeds both slots");
        VstSpeakerArrangement wide{};
        wide.numChannels = 3;
        Check(Call(e, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&wide), &stereo) == 0,
              "more channels than a bus has are refused");
    }

    if (e->numParams > 0)
    {
        Call(e, effGetParamName, 0, 0, text);
        std::printf("parameter 0: \"%s\" value %.4f\n", text, double(e->getParameter(e, 0)));
        e->setParameter(e, 0, 1.7f);
        Check(e->getParameter(e, 0) == 1.0f, "setParameter 1.7 gives 1.0");
        e->setParameter(e, 0, -0.2f);
        Check(e->getParameter(e, 0) == 0.0f, "setParameter -0.2 gives 0.0");
        e->setParameter(e, 0, 0.5f);
    }
    Check(e->getParameter(e, e->numParams) == 0.0f, "a parameter past the count reads 0");

    void* data = nullptr;
    const intptr_t size = Call(e, effGetChunk, 0, 0, &data);
    std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + (data ? size : 0));
    std::printf("chunk: %ld bytes\n", long(size));
    Check(size > 0 && data, "getChunk hands out the state");
    if (e->numParams > 0) e->setParameter(e, 0, 0.9f);
    std::vector<uint8_t> copy = saved;
    Check(Call(e, effSetChunk, 0, intptr_t(copy.size()), copy.data()) == 1, "setChunk takes the bytes back");
    void* again = nullptr;
    const intptr_t againSize = Call(e, effGetChunk, 0, 0, &again);
    Check(againSize == intptr_t(saved.size()) && again && std::memcmp(again, saved.data(), saved.size()) == 0,
          "the chunk round trip is byte-identical");
    std::vector<uint8_t> junk = {1, 2, 3, 4};
    Check(Call(e, effSetChunk, 0, intptr_t(junk.size()), junk.data()) == 0, "bytes that are no state are refused");

    if (haveDisplay) CheckEditor(e, window);

    Call(e, effMainsChanged, 0, 0);
    Call(e, effClose);
    if (options.editor && !haveDisplay)
    {
        std::printf("editor checks skipped: %s\n", noDisplay.c_str());
        return probe::g_Failures == 0 ? probe::kSkipped : probe::Finish();
    }
    return probe::Finish();
}
