// aaxhost: drives a library's AAX entries as an AAX host would: start-up, registration (the
// effect, its configurations with their ids, stems, fields and properties), the creation
// procedure, initialisation with a host controller, parameters, a sine through the process
// procedure, the chunks, unloading. Prints what it sees and checks it.
//
//   aaxhost <library.so | bundle.vst3> [--any-gain | --skip-audio] [--product] [--editor]
//
// The test bundle's instance offers 1 to 8 channels, has three parameters ("Gain" first) and no
// latency; --product checks only what holds for any instance (the configurations it offers, their
// ids and stems, a name for parameter 0). With --editor the GUI creation procedure's view is bound
// to the effect and given an X window of the host's as a native view container (type 3), served
// by the host's GUI timer, and its container deleted.
// Exit status 0 when every check passes; 77 when the editor checks found no X server.
#include "platform/aax/AaxInterfaces.h"

#include "../probesupport/ProbeSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../probesupport/ProbeEditor.h"

using namespace Aax;
using probe::Check;

namespace
{


std::string FourChars(uint32_t v)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
    return s;
}

class Transport final : public ITransport
{
public:
    Result GetCurrentTempo(double* bpm) override { *bpm = 120.0; return kSuccess; }
    Result GetCurrentMeter(int32_t* n, int32_t* d) override { *n = 4; *d = 4; return kSuccess; }
    Result IsTransportPlaying(bool* playing) override { *playing = true; return kSuccess; }
    Result GetCurrentTickPosition(int64_t* ticks) override { *ticks = 0; return kSuccess; }
    Result GetCurrentLoopPosition(bool* looping, int64_t*, int64_t*) override { *looping = false; return kSuccess; }
    Result GetCurrentNativeSampleLocation(int64_t* sample) override { *sample = 0; return kSuccess; }
};

class Controller final : public IController
{
public:
    Transport transport;
    int32_t latency = -1;
    int32_t packets = 0;
    Result GetSampleRate(float* rate) override { *rate = 44100.0f; return kSuccess; }
    Result GetInputStemFormat(int32_t* format) override { *format = kStemFormatStereo; return kSuccess; }
    Result GetOutputStemFormat(int32_t* format) override { *format = kStemFormatStereo; return kSuccess; }
    Result SetSignalLatency(int32_t samples) override { latency = samples; return kSuccess; }
    ITransport* GetTransport() override { return &transport; }
    Result PostPacket(int32_t, const void*, int32_t) override { ++packets; return kSuccess; }
};

// A host's automation: a set request is written to the session and comes straight back.
class Automation final : public IAutomationDelegate
{
public:
    IEffectParameters* effect = nullptr;
    Result TouchParameter(const char*) override { return kSuccess; }
    Result ReleaseParameter(const char*) override { return kSuccess; }
    Result PostSetValueRequest(const char* id, double value) override
    {
        return effect ? effect->UpdateParameterNormalizedValue(id, value, UpdateSource::kAutomation) : kSuccess;
    }
};

std::string NameOfLength(IEffectParameters* e, const char* id, int32_t n)
{
    Text text;
    e->GetParameterNameOfLength(id, &text, n);
    return text.chars;
}

// A sine through the process procedure; the output-to-input RMS ratio per output channel.
std::vector<double> SineGain(ProcessProc process, void* privateData)
{
    constexpr int32_t kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames, 9.0f), outRight(kFrames, 9.0f);
    for (int32_t i = 0; i < kFrames; ++i) left[size_t(i)] = right[size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    int32_t length = kFrames;
    ProcessContext context{};
    context.fields[0] = inputs;
    context.fields[2] = outputs;
    context.fields[3] = &length;
    context.fields[7] = privateData;
    ProcessContext* contexts[1] = {&context};
    for (int block = 0; block < 8; ++block) process(contexts, contexts + 1);
    double in = 0.0;
    for (int32_t i = kFrames / 2; i < kFrames; ++i) in += double(left[size_t(i)]) * left[size_t(i)];
    std::vector<double> gains;
    for (const std::vector<float>* out : {&outLeft, &outRight})
    {
        double sum = 0.0;
        bool finite = true;
        for (int32_t i = kFrames / 2; i < kFrames; ++i)
        {
            finite = finite && std::isfinite((*out)[size_t(i)]);
            sum += double((*out)[size_t(i)]) * (*out)[size_t(i)];
        }
        gains.push_back(finite ? std::sqrt(sum / in) : -1.0);
    }
    return gains;
}

// The view the GUI creation procedure makes, bound to the effect, in the host's window.
void CheckEditor(const IEffectDescription* effect, IEffectParameters* e, probe::HostWindow& window)
{
    auto createGUI = reinterpret_cast<CreateEffectGUIProc>(effect->GetProcPtr(kProcPtrIDCreateEffectGUI));
    auto* gui = createGUI ? static_cast<IEffectGUI*>(createGUI()) : nullptr;
    Check(gui != nullptr, "the GUI creation procedure makes a view");
    if (!gui) return;
    gui->Initialize(e, nullptr);
    Check(gui->CreateViewContainer(kViewContainerTypeNative, reinterpret_cast<void*>(uintptr_t(window.Id()))) == kSuccess,
          "CreateViewContainer with the host's X window (type 3)");
    ViewSize size;
    Check(gui->GetViewSize(&size) == kSuccess && size.horizontal == float(probe::kEditorWidth) &&
              size.vertical == float(probe::kEditorHeight),
          "GetViewSize gives the editor's size");
    const auto timer = [gui] {
        gui->TimerWakeup();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    probe::CheckEditorEmbedded(window, "AAX", timer);
    Check(gui->DeleteViewContainer() == kSuccess, "DeleteViewContainer");
    probe::CheckEditorRemoved(window, "AAX", timer);
    gui->Release();
}

struct Chunk
{
    std::vector<uint8_t> bytes;
    PlugInChunk* Record() { return reinterpret_cast<PlugInChunk*>(bytes.data()); }
};
}  // namespace

int main(int argc, char** argv)
{
    probe::Options options;
    if (!probe::ParseArguments(argc, argv, "aaxhost", options)) return 2;
    const bool anyGain = options.anyGain, skipAudio = options.skipAudio;
    const bool product = options.product;
    // The X server comes first: the library's window system takes the display it finds at its start.
    probe::HostWindow window;
    std::string noDisplay;
    const bool haveDisplay = options.editor && window.Open(noDisplay);
    void* library = probe::OpenLibrary(options.path);
    if (!library) return 1;
    using Startup = Result (*)(void*);
    using Register = Result (*)(void*, const IEffectDescription**);
    using RegisterComponent = Result (*)(void*, uint32_t, const IComponentDescription**);
    using Version = Result (*)(uint64_t*);
    using Factory = Result (*)(void*, const void*, const void*, void**);
    auto startup = reinterpret_cast<Startup>(dlsym(library, "ACFStartup"));
    auto shutdown = reinterpret_cast<Startup>(dlsym(library, "ACFShutdown"));
    auto canUnload = reinterpret_cast<Startup>(dlsym(library, "ACFCanUnloadNow"));
    auto registerPlugin = reinterpret_cast<Register>(dlsym(library, "ACFRegisterPlugin"));
    auto registerComponent = reinterpret_cast<RegisterComponent>(dlsym(library, "ACFRegisterComponent"));
    auto version = reinterpret_cast<Version>(dlsym(library, "ACFGetSDKVersion"));
    auto factory = reinterpret_cast<Factory>(dlsym(library, "ACFGetClassFactory"));
    Check(startup && shutdown && canUnload && registerPlugin && registerComponent && version && factory,
          "the seven ACF entries are exported");
    if (!startup || !shutdown || !canUnload || !registerPlugin || !registerComponent || !version || !factory) return 1;

    Check(startup(nullptr) == kACFOk, "ACFStartup");
    uint64_t sdk = 0;
    Check(version(&sdk) == kACFOk && sdk != 0, "ACFGetSDKVersion answers a version");
    void* none = reinterpret_cast<void*>(1);
    Check(factory(nullptr, nullptr, nullptr, &none) != kACFOk && none == nullptr, "no class factories");
    const IEffectDescription* effect = nullptr;
    Check(registerPlugin(nullptr, &effect) == kACFOk && effect, "ACFRegisterPlugin describes the effect");
    if (!effect) return 1;
    std::printf("effect \"%s\" name \"%s\" manufacturer \"%s\" package \"%s\" version %u\n", effect->GetEffectID(),
                effect->GetName(), effect->GetManufacturerName(), effect->GetPackageName(), effect->GetPackageVersion());
    Check(std::string(effect->GetEffectID()) == "Sirelo" && std::string(effect->GetName()) == "Sirelo" &&
              std::string(effect->GetManufacturerName()) == "Brackenfold" &&
              std::string(effect->GetPackageName()) == "Sirelo" && effect->GetPackageVersion() == 67328,
          "effect Sirelo by Brackenfold, package version 67328");

    struct Expected
    {
        uint32_t number;
        int32_t in, out;
    } expected[] = {{0, kStemFormatMono, kStemFormatMono},  {1, kStemFormatMono, kStemFormatStereo},
                    {2, kStemFormatStereo, kStemFormatStereo}, {5, kStemFormatLCR, kStemFormatLCR},
                    {9, kStemFormatQuad, kStemFormatQuad},     {14, kStemFormat5_0, kStemFormat5_0},
                    {20, kStemFormat5_1, kStemFormat5_1},      {27, kStemFormat7_0_DTS, kStemFormat7_0_DTS},
                    {35, kStemFormat7_1_DTS, kStemFormat7_1_DTS}};
    const int32_t count = effect->GetComponentCount();
    Check(product ? count >= 1 && count <= 9 : count == 9, product ? "at least one configuration" : "nine configurations");
    for (int32_t i = 0; i < count; ++i)
    {
        const IComponentDescription* c = effect->GetComponent(i);
        const IComponentDescription* registered = nullptr;
        registerComponent(nullptr, uint32_t(i), &registered);
        int32_t native = 0, suite = 0, in = 0, out = 0, manufacturer = 0, productId = 0;
        for (int32_t k = 0; k < c->GetPropertyCount(); ++k)
        {
            const PropertyValue* p = c->GetProperty(k);
            if (p->id == kPropertyPlugInIDNative) native = p->value;
            if (p->id == kPropertyPlugInIDAudioSuite) suite = p->value;
            if (p->id == kPropertyInputStemFormat) in = p->value;
            if (p->id == kPropertyOutputStemFormat) out = p->value;
            if (p->id == kPropertyManufacturerID) manufacturer = p->value;
            if (p->id == kPropertyProductID) productId = p->value;
        }
        const uint32_t number = uint32_t(native) - FourCC('B', 'k', 'f', 'd');
        std::printf("configuration %d: native 'Bkfd'+%u audiosuite 0x%08X stems 0x%08X -> 0x%08X fields %d\n", i, number,
                    uint32_t(suite), uint32_t(in), uint32_t(out), c->GetFieldCount());
        const Expected* e = nullptr;
        for (const Expected& candidate : expected)
            if (candidate.number == number) e = &candidate;
        // The test bundle's configurations come in the order of the table.
        Check(e && (product || e == &expected[i]) && registered == c && uint32_t(suite) == 0x2B173C11u + number &&
                  in == e->in && out == e->out && uint32_t(manufacturer) == FourCC('B', 'k', 'f', 'd') &&
                  uint32_t(productId) == FourCC('S', 'r', 'l', 'o') && c->GetProcessProc() != nullptr,
              "configuration " + std::to_string(i) + ": ids and stems");
    }
    const IComponentDescription* rejected = nullptr;
    Check(registerComponent(nullptr, uint32_t(count), &rejected) != kACFOk && rejected == nullptr,
          "no configuration past the last");
    // The stereo configuration, number 2.
    const IComponentDescription* stereo = nullptr;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < effect->GetComponent(i)->GetPropertyCount(); ++k)
        {
            const PropertyValue* p = effect->GetComponent(i)->GetProperty(k);
            if (p->id == kPropertyPlugInIDNative && uint32_t(p->value) == FourCC('B', 'k', 'f', 'd') + 2)
                stereo = effect->GetComponent(i);
        }
    bool privateSeven = false;
    for (int32_t k = 0; stereo && k < stereo->GetFieldCount(); ++k)
        privateSeven = privateSeven || (stereo->GetField(k)->kind == FieldKind::kPrivateData && stereo->GetField(k)->index == 7);
    Check(privateSeven, "the private data is field 7");

    auto create = reinterpret_cast<CreateEffectParametersProc>(effect->GetProcPtr(kProcPtrIDCreateEffectParameters));
    Check(create != nullptr && effect->GetProcPtr(kProcPtrIDCreateEffectGUI) != nullptr, "both creation procedures");
    if (!create || !stereo) return 1;
    IEffectParameters* e = create();
    Check(e != nullptr, "the creation procedure makes the effect parameters");
    if (!e) return 1;
    Controller controller;
    Automation automation;
    automation.effect = e;
    Check(e->Initialize(&controller, &automation) == kSuccess && (product ? controller.latency >= 0 : controller.latency == 0),
          "initialised; its latency reported");
    Check(canUnload(nullptr) == kACFFalse, "the library stays while an effect is alive");
    uint64_t privateData = 0;
    e->ResetFieldData(7, &privateData, sizeof(privateData));
    Check(privateData != 0, "the private data holds the effect");

    struct NameCase
    {
        const char* id;
        int32_t n;
        const char* name;
    } names[] = {{"MasterBypassID", 5, "MByp"},      {"MasterBypassID", 6, "MstByp"},  {"MasterBypassID", 7, "MstByp"},
                 {"MasterBypassID", 8, "Mast Byp"},  {"MasterBypassID", 12, "Mast Byp"}, {"MasterBypassID", 13, "Master Bypass"},
                 {"0", 32, "Gain"},                   {"0", 2, "Ga"},                   {"17", 32, ""},
                 {"0x", 32, ""},                      {"x", 32, ""}};
    for (const NameCase& c : names)
    {
        // The product's parameters are its own: only the bypass and the refused ids are known.
        if (product && (std::string(c.id) == "0" || std::string(c.id) == "17")) continue;
        const std::string got = NameOfLength(e, c.id, c.n);
        Check(got == c.name, std::string("name of \"") + c.id + "\" in " + std::to_string(c.n) + ": \"" + got + "\"");
    }
    Check(!NameOfLength(e, "0", 32).empty(), "parameter 0 has a name");
    Text text;
    e->GetParameterStringFromValue("MasterBypassID", 0.3, &text, 8);
    Check(std::string(text.chars) == "Bypassed", "bypass 0.3 in 8 reads Bypassed");
    e->GetParameterStringFromValue("MasterBypassID", 0.3, &text, 7);
    Check(std::string(text.chars) == "Byp", "bypass 0.3 in 7 reads Byp");
    e->GetParameterStringFromValue("MasterBypassID", 0.0, &text, 8);
    Check(std::string(text.chars) == "Off", "bypass 0 reads Off");

    if (!skipAudio)
    {
        const std::vector<double> gains = SineGain(stereo->GetProcessProc(), &privateData);
        std::printf("sine gain: %.6f %.6f\n", gains[0], gains[1]);
        bool ok = true;
        for (double g : gains) ok = ok && (anyGain ? g > 1e-3 : std::fabs(g - 0.5) < 1e-3);
        Check(ok, anyGain ? "a sine comes out of the process procedure" : "a sine comes out at the gain of one half");
    }

    int32_t chunks = 0;
    e->GetNumberOfChunks(&chunks);
    TypeID ids[3] = {};
    const Result r0 = e->GetChunkIDFromIndex(0, &ids[0]);
    const Result r1 = e->GetChunkIDFromIndex(1, &ids[1]);
    const Result r2 = e->GetChunkIDFromIndex(2, &ids[2]);
    std::printf("chunks: %d: '%s' '%s', index 2 -> %d\n", chunks, FourChars(ids[0]).c_str(), FourChars(ids[1]).c_str(), r2);
    Check(chunks == 2 && r0 == kSuccess && ids[0] == FourCC('e', 'l', 'c', 'k') && r1 == kSuccess &&
              ids[1] == FourCC('T', 'a', 'l', 'v') && r2 == kErrorInvalidChunkIndex && ids[2] == 0,
          "two chunks 'elck' and 'Talv'; index 2 fails with -20006");
    const TypeID talv = FourCC('T', 'a', 'l', 'v');
    uint32_t size = 0;
    e->GetChunkSize(talv, &size);
    Chunk saved;
    saved.bytes.resize(kChunkHeaderSize + size);
    Check(size > 0 && e->GetChunk(talv, saved.Record()) == kSuccess && saved.Record()->fSize == int32_t(size),
          "'Talv' of " + std::to_string(size) + " bytes");
    double before = 0.0, moved = 0.0;
    e->GetParameterNormalizedValue("0", &before);
    const double target = before > 0.5 ? 0.1 : 0.9;
    e->SetParameterNormalizedValue("0", target);
    e->GetParameterNormalizedValue("0", &moved);
    Check(product || std::fabs(moved - target) < 1e-6, "parameter 0 moved");
    Check(e->SetChunk(talv, saved.Record()) == kSuccess, "'Talv' restores");
    uint32_t againSize = 0;
    e->GetChunkSize(talv, &againSize);
    Chunk again;
    again.bytes.resize(kChunkHeaderSize + againSize);
    e->GetChunk(talv, again.Record());
    Check(againSize == size && std::memcmp(again.Record()->fData, saved.Record()->fData, size) == 0,
          "the 'Talv' round trip is byte-identical");
    Chunk junk;
    junk.bytes.resize(kChunkHeaderSize + 4, 7);
    junk.Record()->fSize = 4;
    Check(e->SetChunk(talv, junk.Record()) == kErrorIncorrectChunkSize, "bytes that are no state give -20008");

    if (haveDisplay) CheckEditor(effect, e, window);

    e->Uninitialize();
    e->Release();
    Check(canUnload(nullptr) == kACFOk, "the library may unload once the effect is gone");
    Check(shutdown(nullptr) == kACFOk, "ACFShutdown");
    if (options.editor && !haveDisplay)
    {
        std::printf("editor checks skipped: %s\n", noDisplay.c_str());
        return probe::g_Failures == 0 ? probe::kSkipped : probe::Finish();
    }
    return probe::Finish();
}
