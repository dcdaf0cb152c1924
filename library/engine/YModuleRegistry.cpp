#include "engine/YModuleRegistry.h"

#include "core/YCriticalSection.h"

#include <cstring>

namespace
{
bool SameText(const YString& a, const YString& b) { return a.CompareNoCase(b) == 0; }

struct BuiltModule
{
    const char* shortId = nullptr;
    YModuleTypeFactory factory = nullptr;
};

// Filled at load time, read when engines are made; the lock is built on first use, so that
// registrations from other translation units' start-up find it.
struct BuiltModules
{
    YCriticalSection lock;
    BuiltModule entries[YModuleRegistry::kBuiltModuleLimit];
    int32_t count = 0;
};
BuiltModules& Built()
{
    static BuiltModules table;
    return table;
}
}  // namespace

void YModuleRegistry::SetBuiltModuleFactory(const char* shortId, YModuleTypeFactory factory)
{
    if (!shortId || !factory) return;
    BuiltModules& table = Built();
    YLock guard(table.lock);
    for (int32_t i = 0; i < table.count; ++i)
        if (SameText(YString::FromCString(table.entries[i].shortId), YString::FromCString(shortId)))
        {
            table.entries[i].factory = factory;
            return;
        }
    if (table.count < kBuiltModuleLimit) table.entries[table.count++] = BuiltModule{shortId, factory};
}

YModuleTypeFactory YModuleRegistry::GetBuiltModuleFactory(const YString& shortId)
{
    BuiltModules& table = Built();
    YLock guard(table.lock);
    for (int32_t i = 0; i < table.count; ++i)
        if (SameText(YString::FromCString(table.entries[i].shortId), shortId)) return table.entries[i].factory;
    return nullptr;
}

int32_t YModuleRegistry::GetBuiltModuleCount()
{
    BuiltModules& table = Built();
    YLock guard(table.lock);
    return table.count;
}

bool YModuleRegistry::GetBuiltModule(int32_t index, const char*& shortId, YModuleTypeFactory& factory)
{
    BuiltModules& table = Built();
    YLock guard(table.lock);
    if (index < 0 || index >= table.count) return false;
    shortId = table.entries[index].shortId;
    factory = table.entries[index].factory;
    return true;
}

void YModuleRegistry::AddType(const YString& shortId, const YString& name, const YString& displayName,
                              const YString& category, YModuleTypeFactory factory, int32_t inputCount,
                              int32_t outputCount, bool enableMIDIInput)
{
    auto type = std::make_unique<YModuleType>();
    type->ShortId = shortId;
    type->Name = name.IsEmpty() ? shortId : name;
    type->DisplayName = displayName.IsEmpty() ? type->Name : displayName;
    type->Category = category;
    type->Factory = factory;
    type->InputCount = inputCount;
    type->OutputCount = outputCount;
    type->EnableMIDIInput = enableMIDIInput;
    m_Types.push_back(std::move(type));
}

const YModuleType* YModuleRegistry::FindType(const YString& text) const
{
    for (const auto& type : m_Types)
        if (SameText(type->Name, text)) return type.get();
    for (const auto& type : m_Types)
        if (SameText(type->ShortId, text) || SameText(type->DisplayName, text)) return type.get();
    return nullptr;
}

const YModuleType* YModuleRegistry::FindTypeWithAliases(const YString& text) const
{
    if (const YModuleType* type = FindType(text)) return type;
    YString current = text;
    for (size_t step = 0; step < m_Types.size(); ++step)
    {
        const YString* target = m_AliasMap.Find(current);
        if (!target || SameText(*target, text)) return nullptr;
        if (const YModuleType* type = FindType(*target)) return type;
        current = *target;
    }
    return nullptr;
}
