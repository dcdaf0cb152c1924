// The stored form of an ADSR: what a fresh one writes, defaults on reading, the two shapes, sync
// names in any letter case, the round trip, and hostile nodes.
#include "dsp/generator/YADSR.h"

#include "StoreContexts.h"
#include "core/YVariant.h"
#include "dsp/generator/YSignalGenerator.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace adsr_store_test
{
namespace
{
YHashedKey Key(const char* s) { return YHashedKey::FromText(YString::FromCString(s)); }

void SetText(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    node.SetAttribute(Key(key), v);
}
void SetDouble(YDataTreeNode& node, const char* key, double x)
{
    YVariant v;
    v.SetDouble(x);
    node.SetAttribute(Key(key), v);
}

struct Loaded
{
    YADSR adsr;
    explicit Loaded(YDataTreeNode& node)
    {
        adsr.SampleRate = 48000.0;
        adsr.Store(Reading(node));
    }
};

const char* const kAttributeKeys[] = {
    "Attack", "Release", "CustomShape", "ImmediateRelease", "Delay", "Hold", "HoldLevel", "Decay", "AttackShape",
    "DecayShape", "ReleaseShape", "Sustain", "Smoothing", "Tremolo", "TremoloRate", "TremoloFadeIn",
    "TremoloInDecayStage", "TremoloInReleaseStage", "TremoloRandomPhase", "TremoloBySustain", "TempoSync",
    "ADSRTempoSync"};
}  // namespace

TEST(YADSRStore, AFreshADSRWritesOnlyItsTremoloShape)
{
    YADSR adsr;
    YDataTreeNode node;
    adsr.Store(Writing(node));
    for (const char* key : kAttributeKeys) EXPECT_FALSE(node.HasAttribute(Key(key))) << key;
    EXPECT_FALSE(node.HasSubItem(YString("EnvelopeAttack")));
    EXPECT_FALSE(node.HasSubItem(YString("EnvelopeRelease")));
    ASSERT_TRUE(node.HasSubItem(YString("TremoloShape")));
    EXPECT_TRUE(node.GetCachedSubItem()->HasAttribute(Key("STEPPRESET")));
    EXPECT_EQ(node.m_SubItems.m_Count, 1);
    EXPECT_NE(adsr.GetTremoloShape(), nullptr);  // made for the store
}

TEST(YADSRStore, DefaultsAndNamesOnReading)
{
    {
        YDataTreeNode empty;
        Loaded l(empty);
        EXPECT_TRUE(l.adsr.ImmediateRelease);
        EXPECT_EQ(l.adsr.PendingSettings.TremoloRate, YADSRSettings::kDefaultTremoloRate);
        EXPECT_TRUE(l.adsr.UpdatePending);
        EXPECT_DOUBLE_EQ(l.adsr.TemplateVoice.DecayEnd, 960.0);  // prepared
    }
    YADSR adsr;
    adsr.ImmediateRelease = false;
    YDataTreeNode written;
    adsr.Store(Writing(written));
    ASSERT_TRUE(written.HasAttribute(Key("ImmediateRelease")));
    EXPECT_FALSE(written.GetCachedAttribute().AsBool());

    struct Case
    {
        const char* key;
        const char* text;
        int32_t tempoSync, stageSync;
    } cases[] = {
        {"ADSRTempoSync", "straight & TRIPLETS (8)", 0, 3},
        {"ADSRTempoSync", "1/4", 0, 7},
        {"ADSRTempoSync", "Swing", 0, 0},
        {"ADSRTempoSync", "", 0, 0},
        {"TempoSync", "1/4 t", 16, 0},
        {"TempoSync", "1", 11, 0},
        {"TempoSync", "1/128", 0, 0},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        SetText(node, c.key, c.text);
        Loaded l(node);
        EXPECT_EQ(l.adsr.TempoSync, c.tempoSync) << c.text;
        EXPECT_EQ(l.adsr.ADSRTempoSync, c.stageSync) << c.text;
    }

    // "TremoloRate" 1.0 is 10 Hz; after reading, active equals pending.
    YDataTreeNode rate;
    SetDouble(rate, "TremoloRate", 1.0);
    SetDouble(rate, "Tremolo", 0.4);
    Loaded l(rate);
    EXPECT_EQ(l.adsr.ActiveSettings.TremoloRate, 1.0);
    EXPECT_EQ(l.adsr.ActiveSettings.Tremolo, 0.4);
    l.adsr.NotifyChanged(l.adsr.TemplateVoice, -1.0);
    EXPECT_NEAR(l.adsr.TemplateVoice.TremoloIncrement * 48000.0, 10.0, 1e-9);
}

TEST(YADSRStore, OnlyOneOfTheTwoShapesIsHandled)
{
    // A drawn-shape node leaves the standard values as they were.
    YADSR custom;
    custom.CustomShape = true;
    custom.PendingSettings.Sustain = 0.2;  // not written: the standard values are not handled
    custom.EnvelopeAttack.GetPoint(1).m_Y = 0.8;
    YDataTreeNode drawn;
    custom.Store(Writing(drawn));
    EXPECT_FALSE(drawn.HasAttribute(Key("Sustain")));
    EXPECT_TRUE(drawn.HasSubItem(YString("EnvelopeAttack")));

    YADSR target;
    target.SampleRate = 48000.0;
    target.PendingSettings.Delay = 0.3;
    target.PendingSettings.Hold = 0.2;
    target.PendingSettings.Sustain = 0.7;
    target.PendingSettings.DecayShape = -0.5;
    target.Store(Reading(drawn));
    EXPECT_TRUE(target.CustomShape);
    EXPECT_EQ(target.PendingSettings.Delay, 0.3);
    EXPECT_EQ(target.PendingSettings.Hold, 0.2);
    EXPECT_EQ(target.PendingSettings.Sustain, 0.7);
    EXPECT_EQ(target.PendingSettings.DecayShape, -0.5);
    EXPECT_EQ(target.EnvelopeAttack.GetPoint(1).m_Y, 0.8);

    // A standard-shape node resets the drawn curves.
    YDataTreeNode standard;
    Loaded back(standard);
    back.adsr.EnvelopeAttack.GetPoint(1).m_Y = 0.1;
    back.adsr.Store(Reading(standard));
    EXPECT_EQ(back.adsr.EnvelopeAttack.GetPointCount(), 3);
    EXPECT_EQ(back.adsr.EnvelopeAttack.GetPoint(1).m_Y, 1.0);
    EXPECT_EQ(back.adsr.EnvelopeRelease.GetPoint(0).m_Y, 1.0);
}

TEST(YADSRStore, StoreLoadStoreIsIdentical)
{
    for (bool drawn : {false, true})
    {
        YADSR a;
        YADSRSettings& s = a.PendingSettings;
        for (int32_t k = 0; k < YADSRSettings::kCount; ++k) s.At(k) = 0.1 + 0.03 * k;
        a.CustomShape = drawn;
        a.ImmediateRelease = false;
        a.TremoloInDecayStage = a.TremoloInReleaseStage = a.TremoloRandomPhase = a.TremoloBySustain = true;
        a.TempoSync = 24;
        a.ADSRTempoSync = YADSR::kSyncTriplets16;
        a.EnvelopeRelease.GetPoint(0).m_Y = 0.9;
        a.TremoloShape().PendingSettings.value = 3.0;
        YDataTreeNode first;
        a.Store(Writing(first));
        for (const char* key : {"Attack", "TremoloRate", "TempoSync", "ADSRTempoSync", "TremoloBySustain"})
            EXPECT_TRUE(first.HasAttribute(Key(key))) << key;
        EXPECT_EQ(first.HasAttribute(Key("Sustain")), !drawn);

        YADSR b;
        b.SampleRate = 44100.0;
        b.Store(Reading(first));
        YDataTreeNode second;
        b.Store(Writing(second));
        EXPECT_EQ(SavedXML(second), SavedXML(first)) << drawn;
        EXPECT_EQ(b.TempoSync, 24);
        EXPECT_EQ(b.ADSRTempoSync, YADSR::kSyncTriplets16);
    }
}

TEST(YADSRStore, HostileNodesLoadDefaultedOrLimited)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* key;
        double value;
        int32_t k;
        double want;
    } cases[] = {
        {"Attack", NAN, YADSRSettings::kAttack, 0.01},      {"Attack", inf, YADSRSettings::kAttack, 0.01},
        {"Release", -5.0, YADSRSettings::kRelease, 0.0},    {"Delay", -inf, YADSRSettings::kDelay, 0.0},
        {"Decay", 1e300, YADSRSettings::kDecay, 1e300},     {"Sustain", NAN, YADSRSettings::kSustain, 0.5},
        {"TremoloRate", inf, YADSRSettings::kTremoloRate, YADSRSettings::kDefaultTremoloRate},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        SetDouble(node, c.key, c.value);
        SetText(node, "ADSRTempoSync", "Straight");
        SetText(node, "TempoSync", "not a note value at all, and rather long for a name");
        Loaded l(node);
        EXPECT_EQ(l.adsr.PendingSettings.At(c.k), c.want) << c.key << " " << c.value;
        EXPECT_EQ(l.adsr.TempoSync, 0);
        const YADSRVoice& t = l.adsr.TemplateVoice;
        EXPECT_FALSE(std::isnan(t.ReleaseEnd)) << c.key;
        EXPECT_LE(t.DecayEnd, t.ReleaseStart) << c.key;
    }
    // Numbers stored as text, and a drawn-shape node with broken sub-items.
    YDataTreeNode node;
    SetText(node, "Attack", "0,25");
    SetText(node, "CustomShape", "1");
    node.GetOrAddSubItem(YString("EnvelopeAttack"))->GetOrAddSubItem(YString("Point"));
    Loaded l(node);
    EXPECT_EQ(l.adsr.PendingSettings.Attack, 0.25);
    EXPECT_TRUE(l.adsr.CustomShape);
    EXPECT_GE(l.adsr.TemplateVoice.ReleaseEnd, l.adsr.TemplateVoice.ReleaseStart);
}
}  // namespace adsr_store_test
