// Shared helpers of the engine tests: a descriptor, message-box capture and a probe module type
// that counts its live instances.
#pragma once

#include "core/YVariant.h"
#include "engine/YQuintorPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "platform/win32/Win32MessageBox.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine_test
{
inline YVariant TextVariant(const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    return v;
}

inline YAudioPluginDescriptor Descriptor(const YString& name = YString("Sirelo"))
{
    YAudioPluginDescriptor d;
    d.m_Name = name;
    return d;
}

// Collects the message boxes shown while it lives.
class MessageBoxCapture
{
public:
    MessageBoxCapture() : m_Previous(Win32::SetMessageBoxObserver(&Observe)) { Texts().clear(); }
    ~MessageBoxCapture() { Win32::SetMessageBoxObserver(m_Previous); }
    static std::vector<std::u16string>& Texts()
    {
        static std::vector<std::u16string> texts;
        return texts;
    }

private:
    static void Observe(const char16_t* text, const char16_t*, uint32_t) { Texts().push_back(text ? text : u""); }
    Win32::MessageBoxObserver m_Previous;
};

// A module that counts how many of it are alive.
class ProbeModule : public YAudioPlugin
{
public:
    explicit ProbeModule(const YAudioPluginDescriptor& d) : YAudioPlugin(d) { ++Live(); }
    ~ProbeModule() override { --Live(); }
    static int& Live()
    {
        static int live = 0;
        return live;
    }
};

// An edition-1 engine whose registry also holds a "Probe" type and a "ProbeEngine" type (a
// nested engine of this same kind).
class ProbeEngine : public YQuintorPlugin
{
public:
    explicit ProbeEngine(const YAudioPluginDescriptor& d, bool nested = false) : YQuintorPlugin(d, 6)
    {
        Registry().AddType(YString("Probe"), YString(), YString(), YString("Test"), &MakeProbe, 1, 1, false);
        Registry().AddType(YString("ProbeEngine"), YString(), YString(), YString("Test"), &MakeEngine, 2, 1, false);
        if (nested) ++LiveEngines();
        m_Nested = nested;
    }
    ~ProbeEngine() override
    {
        if (m_Nested) --LiveEngines();
    }
    static int& LiveEngines()
    {
        static int live = 0;
        return live;
    }
    const YModuleType& Type(const char* name) const
    {
        const YModuleType* type = GetRegistry().FindType(YString::FromCString(name));
        EXPECT_NE(type, nullptr) << name;
        return *type;
    }

private:
    static std::unique_ptr<YAudioPlugin> MakeProbe(const YAudioPluginDescriptor& d) { return std::make_unique<ProbeModule>(d); }
    static std::unique_ptr<YAudioPlugin> MakeEngine(const YAudioPluginDescriptor& d)
    {
        return std::make_unique<ProbeEngine>(d, true);
    }
    bool m_Nested = false;
};
}  // namespace engine_test
