// The module-type registry of a modular engine: the module types that processor slots are made
// from, found by name, and two maps of legacy names (module names, and names taken from the root
// element of other products' settings).
//
// Every engine instance fills its own registry once in its constructor; it never changes
// afterwards, so look-ups take no lock.
#pragma once

#include "core/YString.h"
#include "core/YTextMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;
struct YAudioPluginDescriptor;

// Makes a fully constructed module instance from the owner's creation descriptor. A factory
// never returns null: it returns an instance or throws.
using YModuleTypeFactory = std::unique_ptr<YAudioPlugin> (*)(const YAudioPluginDescriptor& descriptor);

struct YModuleType
{
    YString ShortId;
    // The name a processor slot stores; ShortId when none is given.
    YString Name;
    // The base of new slot names ("<DisplayName> <n>"); Name when none is given.
    YString DisplayName;
    YString Category;
    YModuleTypeFactory Factory = nullptr;
    // Bus counts of the module; a negative count is chosen per slot, its magnitude the default.
    int32_t InputCount = 1;
    int32_t OutputCount = 1;
    bool EnableMIDIInput = false;
};

class YModuleRegistry
{
public:
    YModuleRegistry() = default;
    YModuleRegistry(const YModuleRegistry&) = delete;
    YModuleRegistry& operator=(const YModuleRegistry&) = delete;

    // Appends a type; an empty name or display name takes its default.
    void AddType(const YString& shortId, const YString& name, const YString& displayName, const YString& category,
                 YModuleTypeFactory factory, int32_t inputCount, int32_t outputCount, bool enableMIDIInput);
    // Legacy module name -> current name.
    void AddAlias(const YString& legacyName, const YString& currentName) { m_AliasMap.Add(legacyName, currentName); }
    // Legacy settings-root name -> module type name (the settings converter's map).
    void AddSettingsRootAlias(const YString& legacyName, const YString& typeName)
    {
        m_SettingsRootAliasMap.Add(legacyName, typeName);
    }

    // The first type whose Name equals the text (case and accents ignored), else the first whose
    // ShortId or DisplayName does, else null.
    const YModuleType* FindType(const YString& text) const;
    // FindType, then the alias chain: at most one step per registered type, so a cycle ends; an
    // alias that leads back to the text itself ends the search. Null when nothing matches.
    const YModuleType* FindTypeWithAliases(const YString& text) const;

    // Module classes live above the engine: a built module type hands its factory to this
    // process-wide table (at load time), and engines created afterwards make that type from it
    // instead of the pass-through stand-in. A later entry for the same short id replaces the
    // earlier one; the table holds at most kBuiltModuleLimit types. Guarded by a lock.
    static constexpr int32_t kBuiltModuleLimit = 64;
    static void SetBuiltModuleFactory(const char* shortId, YModuleTypeFactory factory);
    // The factory set for the short id (case ignored), or null.
    static YModuleTypeFactory GetBuiltModuleFactory(const YString& shortId);
    // The table in the order of its entries, for whoever walks every built type (the module fuzz
    // target, the benchmarks): the count, and entry i's short id and factory (false past the end).
    static int32_t GetBuiltModuleCount();
    static bool GetBuiltModule(int32_t index, const char*& shortId, YModuleTypeFactory& factory);

    int32_t GetTypeCount() const { return int32_t(m_Types.size()); }
    const YModuleType& GetType(int32_t index) const { return *m_Types[size_t(index)]; }
    const YTextMap& GetAliasMap() const { return m_AliasMap; }
    const YTextMap& GetSettingsRootAliasMap() const { return m_SettingsRootAliasMap; }

private:
    // Destroyed in reverse: the settings-root map, the alias map, then the types.
    std::vector<std::unique_ptr<YModuleType>> m_Types;
    YTextMap m_AliasMap;
    YTextMap m_SettingsRootAliasMap;
};
