#include "hosts/aax/YAAXEntry.h"
#include "hosts/aax/YAAXGUI.h"

#include "core/YException.h"
#include "hosts/YHostEntry.h"
#include "hosts/aax/YAAXDescription.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "plugin/YAudioPlugin.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
const char* const kProductName = "Sirelo";
const char* const kManufacturerName = "Brackenfold";
constexpr Aax::TypeID kManufacturerID = Aax::FourCC('B', 'k', 'f', 'd');
constexpr Aax::TypeID kProductID = Aax::FourCC('S', 'r', 'l', 'o');
constexpr uint32_t kAudioSuiteBase = 0x2B173C11u;
constexpr uint32_t kPackageVersion = 67328;
// The version our stand-in of the AAX library reports.
constexpr uint64_t kLibraryVersion = 0x0002000000000000ull;
// Field options and port types.
constexpr int32_t kBypassPacketSize = 4;
constexpr int32_t kUnbufferedPort = 1;
constexpr int32_t kPrivateDataSize = 8;
constexpr uint32_t kAllMIDIChannels = 0xFFFF;
// Properties with a value of 1 that every component declares.
constexpr int32_t kFlagProperties[] = {60, 304, 308};
// The largest plain configuration, and the number of the first ambisonic one.
constexpr int32_t kLargestPlain = 8;
constexpr int32_t kFirstAmbisonicNumber = 36;
constexpr int32_t kAmbisonicCounts[] = {4, 9, 16};

// The description the last registration made (host main thread only).
std::unique_ptr<YAAXCollection> g_Registered;

template <class Body>
Aax::Result LibraryEntry(Body&& body)
{
    try
    {
        return body();
    }
    catch (...)
    {
        return Aax::kACFUnexpected;
    }
}

int32_t TriangleNumber(int32_t in, int32_t out) { return out * (out - 1) / 2 + in - 1; }
}  // namespace

// ---- library entries ------------------------------------------------------------------------------------

Aax::Result ACFRegisterPlugin(void*, const Aax::IEffectDescription** definition)
{
    return LibraryEntry([&]() -> Aax::Result {
        if (!definition) return Aax::kACFPointer;
        *definition = nullptr;
        auto collection = std::make_unique<YAAXCollection>();
        const Aax::Result result = YAAXGetEffectDescriptions(collection.get());
        if (result != Aax::kSuccess) return result;
        g_Registered = std::move(collection);
        *definition = g_Registered->GetEffect(0);
        return Aax::kACFOk;
    });
}

Aax::Result ACFRegisterComponent(void*, uint32_t index, const Aax::IComponentDescription** component)
{
    return LibraryEntry([&]() -> Aax::Result {
        if (!component) return Aax::kACFPointer;
        *component = nullptr;
        const YAAXEffectDescriptor* effect = g_Registered ? g_Registered->GetEffect(0) : nullptr;
        if (!effect || index >= uint32_t(effect->GetComponentCount())) return Aax::kACFClassNotAvailable;
        *component = effect->GetComponent(int32_t(index));
        return Aax::kACFOk;
    });
}

Aax::Result ACFGetClassFactory(void*, const void*, const void*, void** factory)
{
    return LibraryEntry([&]() -> Aax::Result {
        if (factory) *factory = nullptr;
        return Aax::kACFClassNotAvailable;
    });
}

Aax::Result ACFCanUnloadNow(void*)
{
    return LibraryEntry([] { return YAudioPluginAAXAdapter::GetLiveCount() == 0 ? Aax::kACFOk : Aax::kACFFalse; });
}

Aax::Result ACFStartup(void*)
{
    return LibraryEntry([] { return Aax::kACFOk; });
}

Aax::Result ACFShutdown(void*)
{
    return LibraryEntry([] {
        g_Registered.reset();
        return Aax::kACFOk;
    });
}

Aax::Result ACFGetSDKVersion(uint64_t* version)
{
    return LibraryEntry([&] {
        if (!version) return Aax::kACFPointer;
        *version = kLibraryVersion;
        return Aax::kACFOk;
    });
}

// ---- dispatch ---------------------------------------------------------------------------------------------

YAudioPluginAAXAdapter* YAAXDispatchCreateInstance(const char* productName, const char* subName)
{
    try
    {
        std::unique_ptr<YAudioPlugin> plugin = YHostEntry::CreateInstance(productName, subName);
        return plugin ? new YAudioPluginAAXAdapter(std::move(plugin)) : nullptr;
    }
    catch (const YException&)
    {
        return nullptr;
    }
    catch (...)
    {
        YLogForeignException("AAX Plugin main");
        return nullptr;
    }
}

void* YAAXDispatchCreateGUI(const char* productName)
{
    YModule::GetByName(YString::FromCString(productName ? productName : ""));
    try
    {
        return static_cast<Aax::IEffectGUI*>(new YAAXGUI());
    }
    catch (const YException&)
    {
        return nullptr;
    }
    catch (...)
    {
        YLogForeignException("YAAXGUI::Create");
        return nullptr;
    }
}

void YAAXDispatchGetPluginInformation(const char* productName, const char* subName, YAAXPluginInformation* information)
{
    std::unique_ptr<YAudioPlugin> plugin = YHostEntry::CreateInstance(productName, subName);
    if (!plugin || !information) return;
    plugin->Initialize();
    information->m_InputBusCount = plugin->GetInputBusCount();
    information->m_OutputBusCount = plugin->GetOutputBusCount();
    information->m_MinimumChannelCount = plugin->GetMinimumChannelCount();
    information->m_MaximumChannelCount = plugin->GetMaximumChannelCount();
    information->m_MIDIInput = plugin->TakesMIDIInput();
    information->m_MIDIOutput = plugin->SendsMIDIOutput();
    plugin->Uninitialize();
}

void YAAXProcessCallback(Aax::ProcessContext* const* first, const void* end)
{
    try
    {
        for (Aax::ProcessContext* const* context = first; context && context != end; ++context)
        {
            if (!*context || !(*context)->fields[YAudioPluginAAXAdapter::kFieldPrivateData]) continue;
            YAudioPluginAAXAdapter* adapter = nullptr;
            std::memcpy(&adapter, (*context)->fields[YAudioPluginAAXAdapter::kFieldPrivateData], sizeof(adapter));
            if (adapter) adapter->Process(**context);
        }
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YLogForeignException("YAudioPluginAAXAdapter::YAAXProcessCallback");
    }
}

// ---- description ------------------------------------------------------------------------------------------

Aax::IEffectParameters* YAAXCreateEffectParameters() { return YAAXDispatchCreateInstance(kProductName, ""); }

void* YAAXCreateEffectGUI() { return YAAXDispatchCreateGUI(kProductName); }

int32_t YAAXStemFormat(int32_t channels, bool ambisonic)
{
    if (ambisonic)
    {
        switch (channels)
        {
        case 4: return Aax::kStemFormatAmbisonics1;
        case 9: return Aax::kStemFormatAmbisonics2;
        case 16: return Aax::kStemFormatAmbisonics3;
        default: return Aax::kStemFormatNone;
        }
    }
    static constexpr int32_t kPlain[] = {Aax::kStemFormatNone, Aax::kStemFormatMono, Aax::kStemFormatStereo,
                                         Aax::kStemFormatLCR, Aax::kStemFormatQuad, Aax::kStemFormat5_0,
                                         Aax::kStemFormat5_1, Aax::kStemFormat7_0_DTS, Aax::kStemFormat7_1_DTS};
    return channels >= 0 && channels <= kLargestPlain ? kPlain[channels] : Aax::kStemFormatNone;
}

Aax::Result YAAXGetEffectDescriptions(YAAXCollection* collection)
{
    YAAXEffectDescriptor* effect = collection ? collection->NewDescriptor() : nullptr;
    if (!effect) return Aax::kErrorNullObject;
    YAAXDescribeEffect(effect);
    collection->AddEffect(kProductName, effect);
    collection->SetManufacturerName(kManufacturerName);
    collection->AddPackageName(kProductName);
    collection->SetPackageVersion(kPackageVersion);
    return Aax::kSuccess;
}

void YAAXDescribeEffect(YAAXEffectDescriptor* effect)
{
    YAAXPluginInformation information{};
    YAAXDispatchGetPluginInformation(kProductName, "", &information);
    effect->AddName(kProductName);
    effect->AddProcPtr(reinterpret_cast<void*>(&YAAXCreateEffectParameters), Aax::kProcPtrIDCreateEffectParameters);
    effect->AddProcPtr(reinterpret_cast<void*>(&YAAXCreateEffectGUI), Aax::kProcPtrIDCreateEffectGUI);
    YAAXDescribeConfigurations(effect, information);
}

void YAAXDescribeConfigurations(YAAXEffectDescriptor* effect, const YAAXPluginInformation& information)
{
    const int32_t lowest = information.m_MinimumChannelCount;
    const int32_t highest = information.m_MaximumChannelCount;
    auto offered = [&](int32_t n) { return lowest <= n && n <= highest; };
    if (offered(1)) YAAXDescribeConfiguration(effect, information, 1, 1, TriangleNumber(1, 1), false);
    if (offered(2))
    {
        YAAXDescribeConfiguration(effect, information, 1, 2, TriangleNumber(1, 2), false);
        YAAXDescribeConfiguration(effect, information, 2, 2, TriangleNumber(2, 2), false);
    }
    for (int32_t n = 3; n <= kLargestPlain; ++n)
        if (offered(n)) YAAXDescribeConfiguration(effect, information, n, n, TriangleNumber(n, n), false);
    if (highest > kLargestPlain)
    {
        int32_t number = kFirstAmbisonicNumber;
        for (int32_t n : kAmbisonicCounts)
        {
            if (offered(n)) YAAXDescribeConfiguration(effect, information, n, n, number, true);
            ++number;
        }
    }
}

void YAAXDescribeConfiguration(YAAXEffectDescriptor* effect, const YAAXPluginInformation& information,
                               int32_t inputChannels, int32_t outputChannels, int32_t number, bool ambisonic)
{
    YAAXComponentDescriptor* component = effect->NewComponentDescriptor();
    if (!component) return;
    component->AddAudioIn(YAudioPluginAAXAdapter::kFieldAudioInput);
    if (information.m_InputBusCount > 1) component->AddSideChainIn(YAudioPluginAAXAdapter::kFieldSideChain);
    component->AddAudioOut(YAudioPluginAAXAdapter::kFieldAudioOutput);
    for (int32_t bus = 2; bus <= information.m_OutputBusCount; ++bus)
        component->AddAuxOutputStem(Aax::kStemFormatStereo, ("Output " + std::to_string(bus)).c_str());
    component->AddAudioBufferLength(YAudioPluginAAXAdapter::kFieldBufferLength);
    component->AddDataInPort(YAudioPluginAAXAdapter::kFieldBypassPort, kBypassPacketSize, kUnbufferedPort);
    if (information.m_MIDIInput)
        component->AddMIDINode(YAudioPluginAAXAdapter::kFieldMIDIInput, Aax::FieldKind::kMidiNodeLocalInput, kProductName,
                               kAllMIDIChannels);
    if (information.m_MIDIOutput)
        component->AddMIDINode(YAudioPluginAAXAdapter::kFieldMIDIOutput, Aax::FieldKind::kMidiNodeLocalOutput,
                               "Sirelo Out", kAllMIDIChannels);
    component->AddPrivateData(YAudioPluginAAXAdapter::kFieldPrivateData, kPrivateDataSize, 0);

    YAAXPropertyMap* properties = component->NewPropertyMap();
    properties->AddProperty(Aax::kPropertyManufacturerID, int32_t(kManufacturerID));
    properties->AddProperty(Aax::kPropertyProductID, int32_t(kProductID));
    properties->AddProperty(kFlagProperties[0], 1);
    properties->AddProperty(Aax::kPropertyInputStemFormat, YAAXStemFormat(inputChannels, ambisonic));
    properties->AddProperty(Aax::kPropertyOutputStemFormat, YAAXStemFormat(outputChannels, ambisonic));
    properties->AddProperty(Aax::kPropertyPlugInIDNative, int32_t(kManufacturerID + uint32_t(number)));
    properties->AddProperty(Aax::kPropertyPlugInIDAudioSuite, int32_t(kAudioSuiteBase + uint32_t(number)));
    properties->AddProperty(kFlagProperties[1], 1);
    properties->AddProperty(kFlagProperties[2], 1);
    component->AddProcessProc(&YAAXProcessCallback, properties);
    effect->AddComponent(component);
}
