// The tempo-sync member: registration, the sync length and the period in samples, the transport
// phase, the stored settings (defaults, round trips, hostile values) and the per-block work.
#include "parameters/YTempoSync.h"

#include "ParameterFakes.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tempo_sync_test
{
namespace
{
YHashedKey Key(const char* s) { return YHashedKey::FromText(YString::FromCString(s)); }
std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}
std::string Text(const YString4& s) { return Text(YString(s)); }

const char* const kStoredKeys[] = {"Enabled", "Length", "Type", "Phase", "Count", "Modify"};

// A member with every optional parameter, registered and on.
struct Registered
{
    FakeOwner owner;
    YTempoSync sync;
    explicit Registered(uint8_t options = YTempoSync::kOptionPhase | YTempoSync::kOptionCount | YTempoSync::kOptionModify)
    {
        sync.SetOptions(options);
        sync.RegisterParameters(&owner);
        sync.Switch().Set(true);
        sync.UpdateLength();
    }
    void Set(int32_t index, int32_t type, int32_t count = 1, double modify = 1.0)
    {
        sync.Length().Value().Set(index);
        sync.Type().Value().Set(type);
        sync.Count().Value().Set(count);
        sync.Modify().Value().Set(modify);
        sync.UpdateLength();
    }
};

void SetInt(YDataTreeNode& node, const char* key, int32_t v)
{
    YVariant x;
    x.SetInt(v);
    node.SetAttribute(Key(key), x);
}
void SetDouble(YDataTreeNode& node, const char* key, double v)
{
    YVariant x;
    x.SetDouble(v);
    node.SetAttribute(Key(key), x);
}
}  // namespace

TEST(YTempoSync, ConstructionLeavesEverythingOffUntilRegistered)
{
    YTempoSync sync;
    EXPECT_FALSE(sync.IsEnabled());
    EXPECT_EQ(sync.Phase().Value().Get(), 0.0);
    EXPECT_EQ(sync.Count().Value().Get(), 0);
    EXPECT_EQ(sync.Modify().Value().Get(), 0.0);
    EXPECT_EQ(sync.GetLengthInNotes(), -1.0);
    EXPECT_EQ(sync.GetOptions(), YTempoSync::kOptionPhase | YTempoSync::kOptionCountAlt);
    EXPECT_EQ(sync.GetPeriodSamples(120.0, 48000.0), 0);
    // The stored count of 0 does not divide: it counts as 1.
    sync.UpdateLength();
    EXPECT_EQ(sync.GetLengthInNotes(), 1.0 / 128.0);
}

TEST(YTempoSync, RegistrationOrderIdsColumnsAndDefaults)
{
    using T = YTempoSync;
    struct Case
    {
        uint8_t options;
        std::vector<std::string> ids;
        int columns;
    } cases[] = {
        {0, {"sync2", "synclength__2", "synctype2"}, 2},
        {T::kOptionPhase, {"sync2", "synclength__2", "synctype2", "syncphase2"}, 3},
        {T::kOptionPhase | T::kOptionModify, {"sync2", "synclength__2", "synctype2", "syncphase2", "syncmodify2"}, 2},
        {T::kOptionCount | T::kOptionPhase | T::kOptionModify,
         {"sync2", "synclength__2", "synctype2", "syncphase2", "syncmodify2", "synccount2"}, 3},
        {T::kOptionCountAlt, {"sync2", "synclength__2", "synctype2", "synccount2"}, 3},
    };
    for (const Case& c : cases)
    {
        FakeOwner owner;
        YTempoSync sync;
        sync.SetOptions(c.options);
        sync.SetName(YString("2"));
        sync.RegisterParameters(&owner);
        std::vector<std::string> ids;
        for (YParameter* p : owner.m_Parameters) ids.push_back(Text(p->GetId()));
        EXPECT_EQ(ids, c.ids) << int(c.options);
        EXPECT_EQ(sync.Switch().GetPanelColumns(), c.columns) << int(c.options);
        EXPECT_EQ(Text(sync.Switch().GetDisplayNameText()), "Synchronization 2");
        EXPECT_FALSE(sync.IsEnabled());
        EXPECT_EQ(sync.Length().Value().Get(), 9);
        EXPECT_EQ(Text(sync.Length().GetValueText()), "1 / 4");
        EXPECT_EQ(sync.Type().Value().GetCount(), 4);
    }
    Registered all;
    EXPECT_EQ(all.sync.Phase().Value().Get(), 0.25);
    EXPECT_EQ(all.sync.GetPhaseOffset(), 0.25);
    EXPECT_EQ(all.sync.Count().Value().Get(), 1);
    EXPECT_EQ(all.sync.Count().Value().m_Min, 1);
    EXPECT_EQ(all.sync.Count().Value().m_Max, 64);
    EXPECT_EQ(all.sync.Modify().Value().Get(), 1.0);
    EXPECT_EQ(all.sync.Modify().Value().GetMin(), 0.5);
    EXPECT_EQ(all.sync.Modify().Value().GetMax(), 1.5);
    // Modify's curve is squared: normalized x gives x^2 of the range.
    EXPECT_DOUBLE_EQ(all.sync.Modify().Value().NormalizedToValue(0.5), 0.75);
    EXPECT_EQ(all.sync.Count().GetTag(), 110300);

    Registered longLengths(YTempoSync::kOptionLongLengths);
    EXPECT_EQ(Text(longLengths.sync.Length().GetValueText()), "1 / 8");  // index 9 of the second list
    EXPECT_EQ(longLengths.sync.GetPhaseOffset(), 0.0);  // no phase parameter
    longLengths.sync.Length().Value().Set(0);
    longLengths.sync.UpdateLength();
    EXPECT_EQ(longLengths.sync.GetLengthInNotes(), 1.0 / 128.0);  // the list does not change the length
}

TEST(YTempoSync, PeriodInSamples)
{
    using T = YTempoSync;
    struct Case
    {
        int32_t index, type, count;
        double modify, tempo, rate;
        int32_t want;
        const char* what;
    } cases[] = {
        {9, T::kStraight, 1, 1.0, 120.0, 48000.0, 24000, "1/4 at 120 bpm"},
        {9, T::kTriplets, 1, 1.0, 160.0, 48000.0, 12000, "1/4 triplets at 160 bpm"},
        {9, T::kDotted, 1, 1.0, 120.0, 48000.0, 18000, "dotted: 4/3 periods"},
        {9, T::kTuplets, 1, 1.0, 120.0, 48000.0, 19200, "tuplets: 5/4 periods"},
        {9, T::kStraight, 4, 1.0, 120.0, 48000.0, 96000, "count 4: one period per whole note"},
        {9, T::kStraight, 1, 1.5, 120.0, 48000.0, 36000, "modify 1.5 lengthens by 1.5"},
        {9, T::kStraight, 1, 0.5, 120.0, 48000.0, 12000, "modify 0.5 halves"},
        {0, T::kStraight, 1, 1.0, 120.0, 48000.0, 12288000, "index 0: 1/128 period per whole note"},
        {14, T::kStraight, 1, 1.0, 120.0, 48000.0, 750, "index 14: 128 periods per whole note"},
        {9, T::kStraight, 1, 1.0, 0.0, 48000.0, 0, "tempo 0: none reported"},
        {9, T::kStraight, 1, 1.0, -1.0, 48000.0, 0, "negative tempo"},
        {9, T::kStraight, 1, 1.0, NAN, 48000.0, 0, "tempo not a number"},
        {9, T::kStraight, 1, 1.0, 120.0, 0.0, 0, "sample rate 0"},
        {9, T::kStraight, 1, 1.0, 120.0, -44100.0, 0, "negative sample rate"},
        {0, T::kStraight, 64, 0.5, 1e-300, 48000.0, INT32_MAX, "a period beyond int32 is limited"},
        {9, T::kStraight, 0, 0.0, 120.0, 48000.0, 12000, "count 0 and modify 0 count as 1 and 0.5"},
        {99, 17, 1, NAN, 120.0, 48000.0, 750, "indexes beyond the lists are limited, NaN modify is 1"},
    };
    for (const Case& c : cases)
    {
        Registered r;
        r.Set(c.index, c.type, c.count, c.modify);
        EXPECT_EQ(r.sync.GetPeriodSamples(c.tempo, c.rate), c.want) << c.what;
        EXPECT_TRUE(std::isfinite(r.sync.GetLengthInNotes())) << c.what;
    }
    Registered r;
    r.Set(0, T::kStraight);
    EXPECT_EQ(r.sync.GetLengthInNotes(), 1.0 / 128.0);
    r.Set(14, T::kStraight);
    EXPECT_EQ(r.sync.GetLengthInNotes(), 128.0);
    r.Set(9, T::kStraight);
    EXPECT_EQ(r.sync.GetLengthInNotes(), 4.0);
    r.sync.Switch().Set(false);
    EXPECT_EQ(r.sync.GetPeriodSamples(120.0, 48000.0), 0) << "sync off";
}

TEST(YTempoSync, ComputeWritesOnlyWhatTheTransportAllows)
{
    Registered r;
    r.Set(YTempoSync::kWholeNoteIndex, YTempoSync::kStraight);  // one period per whole note
    struct Case
    {
        bool on;
        double tempo, position;
        bool valid;
        double rate;
        double wantPhase, wantIncrement;  // 7 and 9: untouched
        const char* what;
    } cases[] = {
        {true, 120.0, 6.0, true, 48000.0, 1.75, 120.0 / (48000.0 * 240.0), "position 6 with offset 0.25"},
        {true, 120.0, 6.0, false, 48000.0, 7.0, 120.0 / (48000.0 * 240.0), "no valid position: increment only"},
        {true, 120.0, -2.0, true, 48000.0, 7.0, 120.0 / (48000.0 * 240.0), "negative position: increment only"},
        {true, -1.0, 6.0, true, 48000.0, 7.0, 9.0, "no tempo: nothing"},
        {true, 0.0, 6.0, true, 48000.0, 7.0, 9.0, "tempo 0: nothing"},
        {true, 120.0, 6.0, true, 0.0, 7.0, 9.0, "sample rate 0: nothing"},
        {false, 120.0, 6.0, true, 48000.0, 7.0, 9.0, "sync off: nothing"},
    };
    for (const Case& c : cases)
    {
        r.sync.Switch().Set(c.on);
        double phase = 7.0, increment = 9.0;
        r.sync.Compute({c.tempo, c.position, c.valid}, phase, increment, c.rate);
        EXPECT_DOUBLE_EQ(phase, c.wantPhase) << c.what;
        EXPECT_DOUBLE_EQ(increment, c.wantIncrement) << c.what;
    }
}

TEST(YTempoSync, StoredDefaultsAndRoundTrip)
{
    // A member at the stored defaults writes no key, and a node without keys restores them.
    Registered atDefaults;
    atDefaults.sync.Switch().Set(false);
    atDefaults.Set(YTempoSync::kWholeNoteIndex, YTempoSync::kStraight);
    YDataTreeNode empty;
    atDefaults.sync.Store({YStoreContext::kStore, &empty});
    for (const char* key : kStoredKeys) EXPECT_FALSE(empty.HasAttribute(Key(key))) << key;

    Registered loaded;
    loaded.Set(3, YTempoSync::kDotted, 5, 1.2);
    loaded.sync.Phase().Value().Set(0.6);
    loaded.sync.Store({YStoreContext::kCurrentKeys, &empty});
    EXPECT_FALSE(loaded.sync.IsEnabled());
    EXPECT_EQ(loaded.sync.Length().Value().Get(), 7);
    EXPECT_EQ(loaded.sync.Type().Value().Get(), 0);
    EXPECT_EQ(loaded.sync.Phase().Value().Get(), 0.25);
    EXPECT_EQ(loaded.sync.Phase().GetTarget(), 0.25);
    EXPECT_EQ(loaded.sync.Count().Value().Get(), 1);
    EXPECT_EQ(loaded.sync.Modify().Value().Get(), 1.0);
    EXPECT_EQ(loaded.sync.GetLengthInNotes(), 1.0);  // recomputed after the load

    // A fresh registered member (1 / 4) writes only its length, and loads back equal.
    Registered fresh;
    fresh.sync.Switch().Set(false);
    YDataTreeNode freshNode;
    fresh.sync.Store({YStoreContext::kStore, &freshNode});
    EXPECT_EQ(freshNode.GetAttribute(Key("Length")).AsInt(), 2);
    for (const char* key : {"Enabled", "Type", "Phase", "Count", "Modify"}) EXPECT_FALSE(freshNode.HasAttribute(Key(key))) << key;
    Registered back;
    back.sync.Store({YStoreContext::kCurrentKeys, &freshNode});
    EXPECT_EQ(back.sync.Length().Value().Get(), 9);
    EXPECT_FALSE(back.sync.IsEnabled());

    // Every key away from its default survives the round trip.
    Registered changed;
    changed.Set(13, YTempoSync::kTuplets, 12, 0.8);
    changed.sync.Phase().Value().Set(0.1);
    YDataTreeNode node;
    changed.sync.Store({YStoreContext::kStore, &node});
    for (const char* key : kStoredKeys) EXPECT_TRUE(node.HasAttribute(Key(key))) << key;
    EXPECT_EQ(node.GetAttribute(Key("Length")).AsInt(), 6);
    Registered restored;
    restored.sync.Switch().Set(false);
    restored.sync.Store({YStoreContext::kCurrentKeys, &node});
    EXPECT_TRUE(restored.sync.IsEnabled());
    EXPECT_EQ(restored.sync.Length().Value().Get(), 13);
    EXPECT_EQ(restored.sync.Type().Value().Get(), YTempoSync::kTuplets);
    EXPECT_EQ(restored.sync.Count().Value().Get(), 12);
    EXPECT_EQ(restored.sync.Modify().Value().Get(), 0.8);
    EXPECT_EQ(restored.sync.Modify().GetTarget(), 0.8);
    EXPECT_EQ(restored.sync.Phase().Value().Get(), 0.1);
    EXPECT_EQ(restored.sync.GetLengthInNotes(), changed.sync.GetLengthInNotes());
    EXPECT_EQ(restored.sync.GetPeriodSamples(120.0, 48000.0), changed.sync.GetPeriodSamples(120.0, 48000.0));

    // Keys of absent parameters are neither written nor read.
    Registered bare(0);
    bare.sync.Store({YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(bare.sync.GetPhaseOffset(), 0.0);
    YDataTreeNode bareNode;
    bare.sync.Store({YStoreContext::kStore, &bareNode});
    for (const char* key : {"Phase", "Count", "Modify"}) EXPECT_FALSE(bareNode.HasAttribute(Key(key))) << key;
}

TEST(YTempoSync, HostileStoredValuesLoadLimited)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* key;
        double value;  // stored as a double
        int32_t wantLength, wantType, wantCount;
        double wantPhase, wantModify;
    } cases[] = {
        {"Length", 7.0, 14, 0, 1, 0.25, 1.0},      {"Length", -7.0, 0, 0, 1, 0.25, 1.0},
        {"Length", 8.0, 14, 0, 1, 0.25, 1.0},      {"Length", -8.0, 0, 0, 1, 0.25, 1.0},
        {"Length", 1e300, 14, 0, 1, 0.25, 1.0},    {"Length", -1e300, 0, 0, 1, 0.25, 1.0},
        {"Length", NAN, 7, 0, 1, 0.25, 1.0},       {"Type", 99.0, 7, 3, 1, 0.25, 1.0},
        {"Type", -5.0, 7, 0, 1, 0.25, 1.0},        {"Count", 0.0, 7, 0, 1, 0.25, 1.0},
        {"Count", -3.0, 7, 0, 1, 0.25, 1.0},       {"Count", 1e12, 7, 0, 64, 0.25, 1.0},
        {"Count", NAN, 7, 0, 1, 0.25, 1.0},        {"Modify", 0.0, 7, 0, 1, 0.25, 0.5},
        {"Modify", -1.0, 7, 0, 1, 0.25, 0.5},      {"Modify", 1e308, 7, 0, 1, 0.25, 1.5},
        {"Modify", NAN, 7, 0, 1, 0.25, 1.0},       {"Modify", inf, 7, 0, 1, 0.25, 1.5},
        {"Phase", NAN, 7, 0, 1, 0.25, 1.0},        {"Phase", 5.0, 7, 0, 1, 1.0, 1.0},
        {"Phase", -inf, 7, 0, 1, 0.0, 1.0},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        SetDouble(node, c.key, c.value);
        Registered r;
        r.sync.Store({YStoreContext::kCurrentKeys, &node});
        const std::string what = std::string(c.key) + " " + std::to_string(c.value);
        EXPECT_EQ(r.sync.Length().Value().Get(), c.wantLength) << what;
        EXPECT_EQ(r.sync.Type().Value().Get(), c.wantType) << what;
        EXPECT_EQ(r.sync.Count().Value().Get(), c.wantCount) << what;
        EXPECT_EQ(r.sync.Phase().Value().Get(), c.wantPhase) << what;
        EXPECT_EQ(r.sync.Modify().Value().Get(), c.wantModify) << what;
        const double length = r.sync.GetLengthInNotes();
        EXPECT_TRUE(std::isfinite(length) && length > 0.0) << what;
        r.sync.Switch().Set(true);
        EXPECT_GT(r.sync.GetPeriodSamples(120.0, 48000.0), 0) << what;
    }
    // Stored as integers of the full range, too.
    YDataTreeNode node;
    SetInt(node, "Length", INT32_MIN);
    SetInt(node, "Count", INT32_MAX);
    Registered r;
    r.sync.Store({YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(r.sync.Length().Value().Get(), 0);
    EXPECT_EQ(r.sync.Count().Value().Get(), 64);
}

TEST(YTempoSync, PerBlockWorkAllocatesNothing)
{
    Registered r;
    r.Set(9, YTempoSync::kTriplets, 3, 1.1);
    int64_t sum = 0;
    double phase = 0.0, increment = 0.0;
    AllocationCounter counter;
    for (int block = 0; block < 100; ++block)
    {
        sum += r.sync.GetPeriodSamples(100.0 + block, 48000.0);
        r.sync.Compute({120.0, 0.5 * block, true}, phase, increment, 48000.0);
        r.sync.Compute({-1.0, 0.0, false}, phase, increment, 48000.0);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(sum, 0);
    EXPECT_GT(increment, 0.0);
}
}  // namespace tempo_sync_test
