// Shared fixtures of the modular settings and MIDI tests: a module with a stored setting of its
// own that records the notes it hears, and an engine that offers it in three bus layouts.
#pragma once

#include "EngineTestSupport.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <array>

namespace engine_test
{
// Stores "Level" when it is not 0; records every note its note handler receives (fixed room,
// so that recording allocates nothing).
class RecordingModule : public YAudioPlugin
{
public:
    explicit RecordingModule(const YAudioPluginDescriptor& d) : YAudioPlugin(d) {}

    void Store(const YStoreContext& context) override
    {
        YDataTreeNode& node = *context.m_Node;
        const YHashedKey key = YHashedKey::FromLiteral("Level");
        if (context.IsStoring())
        {
            if (level == 0) return;
            YVariant v;
            v.SetInt(level);
            node.SetAttribute(key, v);
            return;
        }
        ++restores;
        level = node.HasAttribute(key) ? node.GetCachedAttribute().AsInt() : 0;
    }
    void ProcessNote(YMIDINoteEvent& event) override
    {
        if (count < int32_t(notes.size())) notes[size_t(count)] = event;
        ++count;
    }

    int32_t level = 0;
    int32_t restores = 0;
    std::array<YMIDINoteEvent, 256> notes{};
    int32_t count = 0;
};

// Types "Recorder" (one input, one output, MIDI on), "Recorder2" (two inputs) and "RecorderVar"
// (variable input and output counts, two of each by default).
class SettingsEngine : public ProbeEngine
{
public:
    explicit SettingsEngine(const YAudioPluginDescriptor& d = Descriptor()) : ProbeEngine(d)
    {
        Registry().AddType(YString("Recorder"), YString(), YString(), YString("Test"), &Make, 1, 1, true);
        Registry().AddType(YString("Recorder2"), YString(), YString(), YString("Test"), &Make, 2, 1, false);
        Registry().AddType(YString("RecorderVar"), YString(), YString(), YString("Test"), &Make, -2, -2, false);
    }
    Processor& Make(YAudioPluginModular::Cell cell, const char* type) { return CreateProcessor(cell, Type(type)); }
    static RecordingModule& Module(Processor& slot) { return *dynamic_cast<RecordingModule*>(slot.GetPlugin()); }
    using YAudioPluginModular::RebuildChain;
    using YAudioPluginModular::RebuildMode;

private:
    static std::unique_ptr<YAudioPlugin> Make(const YAudioPluginDescriptor& d) { return std::make_unique<RecordingModule>(d); }
};

inline YVariant IntVariant(int64_t v, bool wide = false)
{
    YVariant x;
    if (wide)
        x.SetInt64(v);
    else
        x.SetInt(int32_t(v));
    return x;
}

inline YVariant DoubleVariant(double v)
{
    YVariant x;
    x.SetDouble(v);
    return x;
}

inline YVariant BoolVariant(bool v)
{
    YVariant x;
    x.SetBool(v);
    return x;
}

inline std::string TextOf(const YVariant& v)
{
    YString text;
    v.ToString(text);
    return Utf8(text);
}

inline YHashedKey KeyOf(const char* key) { return YHashedKey::FromText(YString::FromCString(key)); }

// The names of a node's attributes in order.
inline std::vector<std::string> AttributeNames(const YDataTreeNode& node)
{
    std::vector<std::string> names;
    for (YDataTreeAttribute* a = node.m_Attributes.m_First; a; a = a->m_Next) names.push_back(Utf8(a->m_Key.GetName()));
    return names;
}

inline std::vector<std::string> ChildNames(const YDataTreeNode& node)
{
    std::vector<std::string> names;
    for (YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next) names.push_back(Utf8(c->m_Name));
    return names;
}
}  // namespace engine_test
