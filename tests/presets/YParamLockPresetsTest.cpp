#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterLink.h"
#include "parameters/YAssignAllOption.h"
#include "parameters/YParameterLinkHost.h"
#include "parameters/YParameterRangeForward.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YParamLock.h"
#include "presets/YParamLockPresets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace param_lock_presets_test
{
namespace
{
YString Name(const char* text) { return YString::FromCString(text); }

std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = Name("Locks");
    return d;
}

// An instance with two parameters whose lock-list links find them by id; an id it does not know
// is logged as a replacement, as the instance's reference resolution logs one. The log it is asked
// to show is kept.
class LockInstance : public YAudioPlugin, public YParameterLinkHost
{
public:
    LockInstance() : YAudioPlugin(Descriptor())
    {
        level.Register(this, Name("Level"), Name("Level"), YString());
        mix.Register(this, Name("Mix"), Name("Mix"), YString());
        SetParamLock(std::make_unique<YParamLock>(this));
    }

    int32_t GetParameterCount() const override { return 2; }
    YParameterBase* GetParameter(int32_t row) override { return row == 0 ? &level : row == 1 ? &mix : nullptr; }
    int32_t FindParameter(const YString& name, YString*) override
    {
        if (name.CompareNoCase(Name("Level")) == 0) return 0;
        if (name.CompareNoCase(Name("Mix")) == 0) return 1;
        Log(name);
        return -1;
    }
    int32_t GetMultiParameterCount() const override { return 0; }
    YMultiParameter* GetMultiParameter(int32_t) override { return nullptr; }

    // An editor is open: the log of a preset load is shown.
    bool HasEditor() const override { return true; }
    bool ShowParameterReplacementLog(const YString& text) override
    {
        shown.push_back(Text(text));
        return true;
    }
    void Log(const YString& line)
    {
        m_ReplacementLog.Append(line);
        m_ReplacementLog.Append(Name("\n"));
    }

    YParamLock& Lock() { return *GetParamLock(); }

    YParameterPercent level, mix;
    std::vector<std::string> shown;
};

struct Names : YPresetNameQuery
{
    bool QueryPresetName(YControl*, YString& name) override
    {
        ++asked;
        if (!answer) return false;
        name = Name(answer);
        return true;
    }
    const char* answer = nullptr;
    int32_t asked = 0;
};

int32_t ParameterItems(YDataTreeNode& node)
{
    int32_t n = 0;
    for (YDataTreeNode* item = node.m_SubItems.m_First; item; item = item->m_Next)
        if (item->m_Name == Name("Parameter")) ++n;
    return n;
}
}  // namespace

TEST(ParamLockPresets, CancelledNameWritesNothingAndAnsweredNameComesFirst)
{
    LockInstance instance;
    instance.Lock().AddLink(Name("Mix"));
    Names names;
    YParamLockPresets presets(instance, instance.Lock(), &names);

    YDataTreeNode cancelled(Name("Preset"));
    EXPECT_FALSE(presets.CreatePreset(cancelled, 0, nullptr, false, YString()));
    EXPECT_EQ(names.asked, 1);
    EXPECT_EQ(cancelled.m_Attributes.m_Count + cancelled.m_SubItems.m_Count, 0);

    YParamLockPresets noEditor(instance, instance.Lock(), nullptr);
    EXPECT_FALSE(noEditor.CreatePreset(cancelled, 0, nullptr, false, YString()));
    EXPECT_EQ(cancelled.m_Attributes.m_Count + cancelled.m_SubItems.m_Count, 0);

    names.answer = "Safe mix";
    YDataTreeNode named(Name("Preset"));
    EXPECT_TRUE(presets.CreatePreset(named, 0, nullptr, false, YString()));
    YString caption;
    ASSERT_TRUE(presets.GetPresetCaption(named, caption));
    EXPECT_EQ(Text(caption), "Safe mix");
    EXPECT_EQ(ParameterItems(named), 1);

    // Silent: the caller names it; the links alone are written.
    YDataTreeNode silent(Name("Preset"));
    EXPECT_TRUE(presets.CreatePreset(silent, 0, nullptr, true, Name("ignored")));
    EXPECT_EQ(names.asked, 2);
    EXPECT_EQ(silent.m_Attributes.m_Count, 0);
    EXPECT_EQ(ParameterItems(silent), 1);
}

TEST(ParamLockPresets, PresetLoadReplacesTheLinksInOrderAndShowsOnlyItsOwnLog)
{
    LockInstance instance;
    YParamLock& lock = instance.Lock();
    EXPECT_EQ(lock.GetLinkCount(), 0);
    EXPECT_FALSE(lock.IsEnabled());
    YDataTreeNode empty(Name("Preset"));
    lock.StoreLinks(YStoreContext{YStoreContext::kModeBits, &empty});
    EXPECT_EQ(ParameterItems(empty), 0);

    for (const char* id : {"Mix", "Level", "Gone"}) lock.AddLink(Name(id));
    lock.SetEnabled(true);
    YDataTreeNode preset(Name("Preset"));
    YParamLockPresets presets(instance, lock, nullptr);
    ASSERT_TRUE(presets.CreatePreset(preset, 0, nullptr, true, YString()));
    EXPECT_EQ(ParameterItems(preset), 3);

    lock.Clear();
    lock.AddLink(Name("Level"));
    lock.SetEnabled(true);
    instance.Log(Name("stale entry"));
    instance.shown.clear();
    EXPECT_TRUE(presets.LoadPreset(preset, nullptr));
    ASSERT_EQ(lock.GetLinkCount(), 3);
    const char* const order[] = {"Mix", "Level", "Gone"};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Text(lock.GetLink(i)->GetTargetName()), order[i]);
    ASSERT_EQ(instance.shown.size(), 1u);
    EXPECT_EQ(instance.shown[0].find("stale"), std::string::npos) << instance.shown[0];
    EXPECT_NE(instance.shown[0].find("Gone"), std::string::npos) << instance.shown[0];
    EXPECT_TRUE(instance.GetParameterReplacementLog().IsEmpty());
    // The preset does not carry the list's switch.
    EXPECT_TRUE(lock.IsEnabled());

    // Loading a preset without links empties the list.
    EXPECT_TRUE(presets.LoadPreset(empty, nullptr));
    EXPECT_EQ(lock.GetLinkCount(), 0);
}

TEST(ParamLockPresets, ClearSwitchesEnabledOffAndEmptiesTheList)
{
    LockInstance instance;
    YParamLock& lock = instance.Lock();
    lock.AddLink(Name("Mix"));
    lock.SetEnabled(true);
    lock.SetPendingChange();
    lock.Clear();
    EXPECT_EQ(lock.GetLinkCount(), 0);
    EXPECT_FALSE(lock.IsEnabled());
    EXPECT_FALSE(lock.HasPendingChange());
}
TEST(ParamLockPresets, RangeParametersFollowTheLinksWhileWanted)
{
    LockInstance instance;
    YParamLock& lock = instance.Lock();
    EXPECT_EQ(lock.GetRangeRecords(), nullptr);  // ranges off, "ACM" off
    EXPECT_FALSE(lock.CreateRangeParameters());

    lock.SetRangesEnabled(true);
    EXPECT_TRUE(lock.CreateRangeParameters());
    ASSERT_NE(lock.GetRangeRecords(), nullptr);
    YParameterRangeForward& secondHigh = lock.GetRangeRecords()[1].m_Parts[YParameterRangeForward::kMaxValue];
    EXPECT_EQ(Text(YString(secondHigh.GetId())), "Parameter 2 MaxValue");
    EXPECT_EQ(secondHigh.GetForwardTarget(), nullptr);  // no second link yet
    lock.AddLink(Name("Level"));
    lock.AddLink(Name("Mix"));
    EXPECT_TRUE(secondHigh.SetNormalized(0.4));
    EXPECT_DOUBLE_EQ(lock.GetLink(1)->GetHigh(), 0.4);
    lock.Clear();
    EXPECT_EQ(secondHigh.GetForwardTarget(), nullptr);

    lock.SetRangesEnabled(false);
    EXPECT_TRUE(lock.CreateRangeParameters());
    EXPECT_EQ(lock.GetRangeRecords(), nullptr);

    // The process-wide option makes them for every new list.
    YAssignAllOption::Set(true);
    YParamLock withOption(&instance);
    YAssignAllOption::Set(false);
    EXPECT_NE(withOption.GetRangeRecords(), nullptr);
}
}  // namespace param_lock_presets_test
