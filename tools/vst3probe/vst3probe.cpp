// vst3probe: loads a VST 3 bundle as a Linux host does (dlopen, ModuleEntry, GetPluginFactory)
// and prints and checks what a host sees: the factory and its one class, the interfaces of an
// instance, its parameter list, a sine through process, the state chunk and its round trip.
//
//   vst3probe <bundle.vst3 | library.so> [--any-gain | --skip-audio] [--editor] [settings root name, default Sirelosettings]
//
// The sine check expects the test instance's gain of one half; with --any-gain (the product) it
// only requires a finite output that is not silent. With --editor the test bundle's view is
// attached to an X window of the probe's ("X11EmbedWindowID") under a frame whose run loop is the
// only thing that serves the view's events, asked which parameter lies under each colour block,
// and removed.
//
// Exit status 0 when every check passes; 77 when the editor checks found no X server.
#include "platform/vst3/Vst3Controller.h"
#include "platform/vst3/Vst3View.h"
#include "probesupport/ProbeSupport.h"
#include "probesupport/Vst3RunLoop.h"

#include <dlfcn.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using probe::Check;
using probe::g_Failures;

namespace
{
std::string Narrow(const char16_t* text)
{
    std::string s;
    for (; *text; ++text) s += *text < 128 ? char(*text) : '?';
    return s;
}

// Host-side objects: reference counts are not tracked (they live on the probe's stack).
template <class Interface>
class HostObject : public Interface
{
public:
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (Interface::iid.Equals(iid) || FUnknown::iid.Equals(iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

class MemoryStream final : public HostObject<IBStream>
{
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;

    tresult read(void* buffer, int32 n, int32* done) override
    {
        const size_t count = std::min(size_t(n < 0 ? 0 : n), bytes.size() - position);
        if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (done) *done = int32(count);
        return kResultOk;
    }
    tresult write(void* buffer, int32 n, int32* done) override
    {
        if (n < 0) return kInvalidArgument;
        if (bytes.size() < position + size_t(n)) bytes.resize(position + size_t(n));
        if (n > 0) std::memcpy(bytes.data() + position, buffer, size_t(n));
        position += size_t(n);
        if (done) *done = n;
        return kResultOk;
    }
    tresult seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64(position) : int64(bytes.size());
        const int64 target = base + pos;
        if (target < 0 || target > int64(bytes.size())) return kInvalidArgument;
        position = size_t(target);
        if (result) *result = target;
        return kResultOk;
    }
    tresult tell(int64* pos) override
    {
        if (pos) *pos = int64(position);
        return kResultOk;
    }
};

class Queue final : public HostObject<IParamValueQueue>
{
public:
    ParamID id = 0;
    std::vector<std::pair<int32, double>> points;
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return int32(points.size()); }
    tresult getPoint(int32 i, int32& offset, ParamValue& value) override
    {
        if (i < 0 || i >= int32(points.size())) return kResultFalse;
        offset = points[size_t(i)].first;
        value = points[size_t(i)].second;
        return kResultOk;
    }
    tresult addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
};

class Changes final : public HostObject<IParameterChanges>
{
public:
    std::vector<Queue*> queues;
    int32 getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* getParameterData(int32 i) override
    {
        return i >= 0 && i < int32(queues.size()) ? queues[size_t(i)] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID&, int32&) override { return nullptr; }
};

template <class T>
T* Query(FUnknown* object, const Vst3Uid& iid)
{
    void* face = nullptr;
    if (object->queryInterface(iid.Data(), &face) != kResultOk) return nullptr;
    return static_cast<T*>(face);
}

struct Instance
{
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;

    explicit Instance(IPluginFactory* factory, const char* cid)
    {
        void* object = nullptr;
        if (factory->createInstance(cid, IComponent::iid.Data(), &object) != kResultOk || !object) return;
        component = static_cast<IComponent*>(object);
        component->initialize(nullptr);
        processor = Query<IAudioProcessor>(component, IAudioProcessor::iid);
        controller = Query<IEditController>(component, IEditController::iid);
    }
    ~Instance()
    {
        if (processor) processor->release();
        if (controller) controller->release();
        if (component)
        {
            component->terminate();
            component->release();
        }
    }
    bool Valid() const { return component && processor && controller; }

    void Start(double rate, int32 block)
    {
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(&stereo, component->getBusCount(kAudio, kInput) > 0 ? 1 : 0, &stereo, 1);
        ProcessSetup setup{kRealtime, kSample32, block, rate};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
    }
    tresult Process(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int32 frames,
                    IParameterChanges* changes)
    {
        float* inPointers[2] = {in[0].data(), in[1].data()};
        float* outPointers[2] = {out[0].data(), out[1].data()};
        AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPointers;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = component->getBusCount(kAudio, kInput) > 0 ? 1 : 0;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        return processor->process(data);
    }
    std::vector<uint8_t> GetState()
    {
        MemoryStream stream;
        component->getState(&stream);
        return stream.bytes;
    }
};

bool Inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    uint8_t chunk[16384];
    int result = Z_OK;
    while (result == Z_OK)
    {
        z.next_out = chunk;
        z.avail_out = sizeof(chunk);
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - z.avail_out));
    }
    inflateEnd(&z);
    return result == Z_STREAM_END;
}
}  // namespace

// After the interface headers: Xlib's macros stay out of them.
#include "probesupport/ProbeEditor.h"

namespace
{
// A Linux host's frame: it hands out the host's run loop.
class RunLoopFrame final : public HostObject<IPlugFrame>
{
public:
    explicit RunLoopFrame(probe::Vst3RunLoop& loop) : m_Loop(loop) {}
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (Linux::IRunLoop::iid.Equals(iid)) return m_Loop.queryInterface(iid, object);
        return HostObject<IPlugFrame>::queryInterface(iid, object);
    }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }

private:
    probe::Vst3RunLoop& m_Loop;
};

// The view in the host's window: size, attach under the run loop, the blocks, the parameter
// under each block, removal.
void CheckEditor(Instance& instance, probe::HostWindow& window)
{
    IPlugView* view = instance.controller->createView("editor");
    Check(view != nullptr, "createView(\"editor\") gives a view");
    if (!view) return;
    Check(view->isPlatformTypeSupported("X11EmbedWindowID") == kResultTrue, "the view takes X11EmbedWindowID");
    ViewRect size{};
    Check(view->getSize(&size) == kResultOk && size.getWidth() == probe::kEditorWidth &&
              size.getHeight() == probe::kEditorHeight,
          "getSize gives the editor's size");
    probe::Vst3RunLoop loop;
    RunLoopFrame frame(loop);
    view->setFrame(&frame);
    Check(view->attached(reinterpret_cast<void*>(uintptr_t(window.Id())), "X11EmbedWindowID") == kResultOk,
          "attached to the host's X window");
    Check(loop.events.size() == 1 && loop.timers.size() == 1,
          "the view registered one descriptor and one timer with the host's run loop");
    const auto serve = [&loop] { loop.RunFor(20); };
    probe::CheckEditorEmbedded(window, "VST 3", serve);
    std::printf("run loop: %d descriptor calls, %d timer calls\n", loop.fdCalls, loop.timerCalls);

    auto* finder = Query<IParameterFinder>(view, IParameterFinder::iid);
    Check(finder != nullptr, "the view answers IParameterFinder");
    for (const probe::EditorBlock& b : probe::kEditorBlocks)
    {
        uint32 tag = 0xFFFFFFFFu;
        const bool found = finder && finder->findParameter(b.left + b.width / 2, b.top + b.height / 2, tag) == kResultOk;
        ParameterInfo info{};
        if (found) instance.controller->getParameterInfo(int32(tag), info);
        std::printf("findParameter at block \"%s\": %s id %u \"%s\"\n", b.parameter, found ? "found" : "none", tag,
                    Narrow(info.title).c_str());
        Check(found && info.id == tag && Narrow(info.title) == b.parameter,
              std::string("findParameter over the block of ") + b.parameter + " names it");
    }
    uint32 gapTag = 0;
    Check(finder && finder->findParameter(probe::kEditorGapX, probe::kEditorGapY, gapTag) == kResultFalse,
          "findParameter beside the blocks finds none");
    if (finder) finder->release();

    view->removed();
    Check(loop.events.empty() && loop.timers.empty() && loop.references == 0,
          "removed gives the run loop back its descriptor, timer and reference");
    probe::CheckEditorRemoved(window, "VST 3", serve);
    view->setFrame(nullptr);
    view->release();
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: vst3probe <bundle.vst3 | library.so> [settings root name]\n");
        return 2;
    }
    std::string path = argv[1];
    bool anyGain = false;
    bool skipAudio = false;
    bool editor = false;
    std::string rootName = "Sirelosettings";
    for (int i = 2; i < argc; ++i)
    {
        if (std::string(argv[i]) == "--any-gain")
            anyGain = true;
        else if (std::string(argv[i]) == "--skip-audio")
            skipAudio = true;
        else if (std::string(argv[i]) == "--editor")
            editor = true;
        else
            rootName = argv[i];
    }
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".vst3") == 0)
    {
        std::string name = path.substr(path.find_last_of('/') + 1);
        name = name.substr(0, name.size() - 5);
        path += "/Contents/x86_64-linux/" + name + ".so";
    }
    // The X server comes first: the library's window system takes the display it finds at its start.
    probe::HostWindow window;
    std::string noDisplay;
    const bool haveDisplay = editor && window.Open(noDisplay);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    using EntryFunction = bool (*)(void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<EntryFunction>(dlsym(library, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<ExitFunction>(dlsym(library, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(library, "GetPluginFactory"));
    Check(moduleEntry && moduleExit && getFactory, "ModuleEntry, ModuleExit and GetPluginFactory are exported");
    if (!moduleEntry || !moduleExit || !getFactory) return 1;
    Check(moduleEntry(library), "ModuleEntry returns true");

    IPluginFactory* factory = getFactory();
    Check(factory != nullptr, "GetPluginFactory gives a factory");
    if (!factory) return 1;
    IPluginFactory* again = getFactory();
    Check(again == factory, "a second GetPluginFactory gives the same factory");
    again->release();

    PFactoryInfo factoryInfo{};
    factory->getFactoryInfo(&factoryInfo);
    std::printf("factory: vendor \"%s\" url \"%s\" email \"%s\" flags %d\n", factoryInfo.vendor, factoryInfo.url,
                factoryInfo.email, factoryInfo.flags);
    Check(std::string(factoryInfo.vendor) == "Brackenfold" && factoryInfo.flags == PFactoryInfo::kUnicode,
          "factory vendor Brackenfold, flags kUnicode");
    Check(factory->countClasses() == 1, "one class");

    auto* factory2 = Query<IPluginFactory2>(factory, IPluginFactory2::iid);
    auto* factory3 = Query<IPluginFactory3>(factory, IPluginFactory3::iid);
    Check(factory2 && factory3, "the factory answers IPluginFactory2 and IPluginFactory3");
    PClassInfo2 info{};
    if (factory2) factory2->getClassInfo2(0, &info);
    std::printf("class: category \"%s\" name \"%s\" sub-categories \"%s\" vendor \"%s\" version \"%s\" sdk \"%s\" "
                "cardinality %d flags %u\n",
                info.category, info.name, info.subCategories, info.vendor, info.version, info.sdkVersion,
                info.cardinality, info.classFlags);
    Check(std::string(info.category) == "Audio Module Class" && std::string(info.name) == "Sirelo" &&
              std::string(info.subCategories) == "Fx" && std::string(info.vendor).empty() &&
              std::string(info.version) == "1.7" && std::string(info.sdkVersion) == "VST 3.6.5" &&
              info.cardinality == PClassInfo::kManyInstances && info.classFlags == 0,
          "class texts");
    std::printf("class id bytes: \"%.16s\"\n", info.cid);
    Check(std::memcmp(info.cid, "BkfdzorvSrloSrlo", 16) == 0, "class id bytes BkfdzorvSrloSrlo");
    PClassInfoW wide{};
    if (factory3) factory3->getClassInfoUnicode(0, &wide);
    Check(Narrow(wide.name) == "Sirelo" && Narrow(wide.version) == "1.7", "class unicode texts");
    if (factory2) factory2->release();
    if (factory3) factory3->release();

    const char* cid = info.cid;
    {
        Instance a(factory, cid);
        Check(a.Valid(), "an instance answers IComponent, IAudioProcessor and IEditController");
        if (!a.Valid()) return 1;

        struct Face
        {
            const char* name;
            const Vst3Uid* iid;
            bool expected;
        } faces[] = {
            {"FUnknown", &FUnknown::iid, true},
            {"IPluginBase", &IPluginBase::iid, true},
            {"IComponent", &IComponent::iid, true},
            {"IAudioProcessor", &IAudioProcessor::iid, true},
            {"IEditController", &IEditController::iid, true},
            {"IEditController2", &IEditController2::iid, true},
            {"IUnitInfo", &IUnitInfo::iid, true},
            {"IMidiMapping", &IMidiMapping::iid, true},
            {"IInfoListener", &ChannelContext::IInfoListener::iid, true},
            {"IConnectionPoint", &IConnectionPoint::iid, false},
        };
        for (const Face& f : faces)
        {
            void* object = nullptr;
            const tresult r = a.component->queryInterface(f.iid->Data(), &object);
            if (object) static_cast<FUnknown*>(object)->release();
            Check(f.expected ? (r == kResultOk && object) : (r == kNoInterface && !object),
                  std::string("queryInterface ") + f.name + (f.expected ? " answered" : " refused"));
        }

        // Parameter list: host rows 0..k-1, then Bypass, then 130 or 2080 MIDI controllers.
        const int32 count = a.controller->getParameterCount();
        int32 rows = 0;
        bool ok = true;
        std::vector<ParamID> ids;
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo p{};
            a.controller->getParameterInfo(i, p);
            ids.push_back(p.id);
            if (p.id < 10000) ++rows;
        }
        for (int32 i = 0; i < rows; ++i) ok = ok && ids[size_t(i)] == ParamID(i);
        ParameterInfo bypass{};
        if (rows < count) a.controller->getParameterInfo(rows, bypass);
        ok = ok && bypass.id == 32767 && (bypass.flags & ParameterInfo::kIsBypass) && bypass.stepCount == 1 &&
             Narrow(bypass.title) == "Bypass";
        const bool inputs = a.component->getBusCount(kAudio, kInput) > 0;
        const int32 controllers = count - rows - 1;
        ok = ok && controllers == (inputs ? 130 : 2080);
        for (int32 i = 0; i < controllers && ok; ++i)
        {
            const int32 n = inputs ? i : i / 16, c = inputs ? 0 : i % 16;
            ok = ids[size_t(rows + 1 + i)] == ParamID(10000 + 130 * c + n);
        }
        std::printf("parameters: %d (%d host rows, bypass 32767, %d MIDI controllers)\n", count, rows, controllers);
        for (int32 i = 0; i < rows; ++i)
        {
            ParameterInfo p{};
            a.controller->getParameterInfo(i, p);
            std::printf("  %u \"%s\" steps %d default %.4f\n", p.id, Narrow(p.title).c_str(), p.stepCount,
                        p.defaultNormalizedValue);
        }
        Check(ok, "parameter ids: rows from 0, Bypass 32767, MIDI controllers from 10000");

        // A sine through process: the instance's own output (the gain of its first parameter's
        // text when it is the test instance, otherwise compared by level against the input).
        const double rate = 48000.0;
        const int32 block = 256;
        a.Start(rate, block);
        std::vector<std::vector<float>> in(2, std::vector<float>(block)), out(2, std::vector<float>(block));
        double maxError = 0.0, inEnergy = 0.0, outEnergy = 0.0;
        int64_t n = 0;
        for (int32 b = 0; b < 40; ++b)
        {
            for (int32 i = 0; i < block; ++i, ++n)
                in[0][size_t(i)] = in[1][size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(n) / rate));
            const std::vector<std::vector<float>> source = in;
            a.Process(in, out, block, nullptr);
            if (b < 4) continue;
            for (int32 c = 0; c < 2; ++c)
                for (int32 i = 0; i < block; ++i)
                {
                    inEnergy += double(source[size_t(c)][size_t(i)]) * source[size_t(c)][size_t(i)];
                    outEnergy += double(out[size_t(c)][size_t(i)]) * out[size_t(c)][size_t(i)];
                    maxError = std::max(maxError, std::fabs(double(out[size_t(c)][size_t(i)]) -
                                                                0.5 * double(source[size_t(c)][size_t(i)])));
                }
        }
        const double gainDb = 10.0 * std::log10(outEnergy / inEnergy);
        std::printf("sine 1 kHz through process: output/input %.3f dB, largest deviation from half the input %.2e\n",
                    gainDb, maxError);
        if (skipAudio)
            std::printf("skip the sine check (asked)\n");
        else if (anyGain)
            Check(std::isfinite(gainDb) && outEnergy > 0.0, "the sine comes out finite and not silent");
        else
            Check(maxError < 1e-6, "the sine comes out at the instance's gain (0.5)");
        Check(a.Process(in, out, 0, nullptr) == kResultOk, "a 0-sample process call returns kResultOk (0)");

        // A parameter change, so that the state has something to carry.
        if (rows > 0)
        {
            Queue q;
            q.id = 0;
            q.points = {{0, 0.25}};
            Changes changes;
            changes.queues = {&q};
            a.Process(in, out, block, &changes);
        }

        const std::vector<uint8_t> state = a.GetState();
        std::printf("state: %zu bytes, header %02X %02X\n", state.size(), state.size() > 0 ? state[0] : 0,
                    state.size() > 1 ? state[1] : 0);
        Check(state.size() >= 2 && state[0] == 0x78 && ((state[0] << 8) | state[1]) % 31 == 0 && state[1] == 0xDA,
              "getState starts with a zlib header (level 9)");
        std::vector<uint8_t> inflated;
        const bool inflatedOk = Inflate(state, inflated);
        const std::string text(inflated.begin(), inflated.end());
        Check(inflatedOk && inflated.size() >= 4 && std::memcmp(inflated.data(), "\0YBX", 4) == 0,
              "the state inflates to YBX");
        Check(text.find(rootName) != std::string::npos, "the YBX tree's root is " + rootName);

        Instance b(factory, cid);
        MemoryStream stream;
        stream.bytes = state;
        Check(b.component->setState(&stream) == kResultOk, "setState on a fresh instance");
        const std::vector<uint8_t> again = b.GetState();
        Check(again == state, "state get, set on a fresh instance, get: byte-identical");
        if (rows > 0) Check(std::fabs(b.controller->getParamNormalized(0) - 0.25) < 1e-9, "the restored value");

        Instance c(factory, cid);
        MemoryStream empty;
        const tresult emptyResult = c.component->setState(&empty);
        std::printf("0-byte setState: %d\n", emptyResult);
        Check(emptyResult == kInternalError, "a 0-byte setState fails with kInternalError");

        if (haveDisplay) CheckEditor(a, window);
    }

    factory->release();
    Check(moduleExit(), "ModuleExit returns true");
    // The library stays loaded: its process-lifetime pools are meant to outlive every instance,
    // and a leak check after unloading could no longer tell them from leaks.
    (void)library;
    std::printf("%s: %d failed\n", g_Failures ? "FAILED" : "PASSED", g_Failures);
    if (editor && !haveDisplay && g_Failures == 0)
    {
        std::printf("editor checks skipped: %s\n", noDisplay.c_str());
        return probe::kSkipped;
    }
    return g_Failures ? 1 : 0;
}
