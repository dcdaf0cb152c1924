#include "hosts/vst3/YVST3Factory.h"

#include "core/YException.h"
#include "core/YString.h"
#include "hosts/YHostEntry.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Entry.h"
#include "plugin/YAudioPlugin.h"

#include <cstring>
#include <mutex>

using namespace Steinberg;

namespace
{
std::mutex g_FactoryLock;
YVST3Factory* g_Factory = nullptr;

constexpr const char* kVendor = "Brackenfold";
constexpr const char* kUrl = "https://www.brackenfold.com";
constexpr const char* kEmail = "support@brackenfold.com";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kName = "Sirelo";
constexpr const char* kSubCategories = "Fx";
constexpr const char* kVersion = "1.7";
constexpr const char* kSdkVersion = "VST 3.6.5";

void CopyNarrow(char* destination, size_t capacity, const char* text)
{
    std::memset(destination, 0, capacity);
    std::strncpy(destination, text, capacity - 1);
}

void CopyWide(char16_t* destination, size_t capacity, const char* text)
{
    std::memset(destination, 0, capacity * sizeof(char16_t));
    for (size_t i = 0; i + 1 < capacity && text[i]; ++i) destination[i] = char16_t(static_cast<unsigned char>(text[i]));
}

FUnknown* CreateAdapter(void*) { return static_cast<FUnknown*>(YVST3DispatchCreateInstance(nullptr, kName, "")); }
}  // namespace

FUnknown* YVST3DispatchCreateInstance(void*, const char* productName, const char* subName)
{
    FUnknown* result = nullptr;
    YCatchConvention("VST3 Plugin main", [&] {
        std::unique_ptr<YAudioPlugin> plugin = YHostEntry::CreateInstance(productName, subName);
        if (!plugin) return;
        auto* adapter = new YAudioPluginVST3Adapter(std::move(plugin));
        result = static_cast<Vst::IAudioProcessor*>(adapter);
    });
    return result;
}

YVST3Factory* YVST3Factory::Get()
{
    std::lock_guard<std::mutex> guard(g_FactoryLock);
    if (g_Factory)
    {
        g_Factory->addRef();
        return g_Factory;
    }
    g_Factory = new YVST3Factory();
    g_Factory->m_Create = CreateAdapter;
    g_Factory->m_CreateContext = nullptr;
    return g_Factory;
}

tresult YVST3Factory::queryInterface(const TUID iid, void** object)
{
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (FUnknown::iid.Equals(iid) || IPluginFactory::iid.Equals(iid) || IPluginFactory2::iid.Equals(iid) ||
        IPluginFactory3::iid.Equals(iid))
    {
        addRef();
        *object = this;
        return kResultOk;
    }
    return kNoInterface;
}

uint32 YVST3Factory::addRef() { return m_RefCount.fetch_add(1) + 1; }

uint32 YVST3Factory::release()
{
    std::lock_guard<std::mutex> guard(g_FactoryLock);
    const uint32 count = m_RefCount.fetch_sub(1) - 1;
    if (count == 0)
    {
        // The process's factory goes with its last reference; the next GetPluginFactory makes a new one.
        if (g_Factory == this) g_Factory = nullptr;
        delete this;
    }
    return count;
}

tresult YVST3Factory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info) return kInvalidArgument;
    CopyNarrow(info->vendor, sizeof(info->vendor), kVendor);
    CopyNarrow(info->url, sizeof(info->url), kUrl);
    CopyNarrow(info->email, sizeof(info->email), kEmail);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

int32 YVST3Factory::countClasses() { return 1; }

tresult YVST3Factory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info) return kInvalidArgument;
    if (index != 0) return kInvalidArgument;
    kSireloClassId.CopyTo(info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    CopyNarrow(info->category, sizeof(info->category), kCategory);
    CopyNarrow(info->name, sizeof(info->name), kName);
    return kResultOk;
}

tresult YVST3Factory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info) return kInvalidArgument;
    if (index != 0) return kInvalidArgument;
    kSireloClassId.CopyTo(info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    CopyNarrow(info->category, sizeof(info->category), kCategory);
    CopyNarrow(info->name, sizeof(info->name), kName);
    info->classFlags = 0;
    CopyNarrow(info->subCategories, sizeof(info->subCategories), kSubCategories);
    CopyNarrow(info->vendor, sizeof(info->vendor), "");
    CopyNarrow(info->version, sizeof(info->version), kVersion);
    CopyNarrow(info->sdkVersion, sizeof(info->sdkVersion), kSdkVersion);
    return kResultOk;
}

tresult YVST3Factory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info) return kInvalidArgument;
    if (index != 0) return kInvalidArgument;
    kSireloClassId.CopyTo(info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    CopyNarrow(info->category, sizeof(info->category), kCategory);
    CopyWide(info->name, 64, kName);
    info->classFlags = 0;
    CopyNarrow(info->subCategories, sizeof(info->subCategories), kSubCategories);
    CopyWide(info->vendor, 64, "");
    CopyWide(info->version, 64, kVersion);
    CopyWide(info->sdkVersion, 64, kSdkVersion);
    return kResultOk;
}

tresult YVST3Factory::setHostContext(FUnknown*) { return kResultOk; }

tresult YVST3Factory::createInstance(FIDString cid, FIDString iid, void** object)
{
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (!cid || !iid || !kSireloClassId.Equals(cid)) return kNoInterface;
    FUnknown* instance = m_Create ? m_Create(m_CreateContext) : nullptr;
    if (!instance) return kOutOfMemory;
    const tresult result = instance->queryInterface(iid, object);
    instance->release();
    return result == kResultOk ? kResultOk : kNoInterface;
}
