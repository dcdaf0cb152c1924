// The macro controls' rows as hosts and stored files see them, held against what an earlier build
// of the product saved: the host's parameter list, the paths stored references resolve, and the
// bytes of a host state made by the same edits.
//
// SIRELO_WRITE_PRODUCT_FIXTURES=1 writes the fixtures instead of comparing (only for a build whose
// rows are known to be right).
#include "ProductTestSupport.h"

#include "core/YMemoryStream.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "parameters/YParameterRangeForward.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YHostStateChunk.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace product_macro_rows_test
{
using namespace product_test;

namespace
{
const char* const kHostListFile = "tests/product/data/host-list-saved-by-main.txt";
const char* const kRowPathsFile = "tests/product/data/row-paths-saved-by-main.txt";
const char* const kStateFile = "tests/product/data/host-state-macro-rows-saved-by-main.bin";

bool Writing() { return std::getenv("SIRELO_WRITE_PRODUCT_FIXTURES") != nullptr; }

std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const char* path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

std::string Narrow(const char16_t* text)
{
    std::string s;
    for (; *text; ++text) s += *text < 128 ? char(*text) : '?';
    return s;
}

// What a VST 3 host reads of every parameter, one line each.
std::string HostList()
{
    auto* adapter = new YAudioPluginVST3Adapter(CreatePluginInstance(EntryDescriptor()));
    EXPECT_EQ(adapter->initialize(nullptr), Steinberg::kResultOk);
    std::ostringstream out;
    for (int32_t i = 0; i < adapter->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        adapter->getParameterInfo(i, info);
        char defaultText[32];
        std::snprintf(defaultText, sizeof defaultText, "%.17g", info.defaultNormalizedValue);
        out << info.id << '\t' << Narrow(info.title) << '\t' << Narrow(info.shortTitle) << '\t' << Narrow(info.units)
            << '\t' << info.stepCount << '\t' << defaultText << '\t' << info.unitId << '\t' << info.flags << '\n';
    }
    adapter->terminate();
    adapter->release();
    return out.str();
}

std::vector<uint8_t> SaveState(CustomPlugin& p)
{
    YMemoryStream stream;
    YHostStateChunk::SaveSettings(p, p, stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Host edits of public macros and edits of hidden target-range rows, as a host and a stored MIDI
// assignment would make them.
void Edit(CustomPlugin& p)
{
    p.QueueHostAutomation(0, 4, 0.8);
    p.QueueHostAutomation(0, 9, 6.0 / 24.0);
    Settle(p, 24000);
    const char* const rows[] = {"MultiParameters - Param 2 - Parameter 1 MaxValue",
                                "MultiParameters - Param 5 - Parameter 1 Value"};
    const double values[] = {0.7, 0.2};
    for (size_t i = 0; i < 2; ++i)
    {
        YParameterBase* row = Row(p, rows[i]);
        ASSERT_NE(row, nullptr) << rows[i];
        row->SetNormalized(values[i]);
    }
    Settle(p, 4096);
}
}  // namespace

TEST(ProductMacroRows, TheHostListIsTheOneMainShowed)
{
    const std::string list = HostList();
    ASSERT_FALSE(list.empty());
    if (Writing()) WriteFile(kHostListFile, list);
    EXPECT_EQ(list, ReadFile(kHostListFile));
}

TEST(ProductMacroRows, EveryPathMainListedStillResolves)
{
    auto p = MakeProduct();
    YHostParameterTable& table = p->GetHostParameterTable();
    if (Writing())
    {
        std::string paths;
        for (int32_t row = 0; row < table.GetRowCount(); ++row)
        {
            paths += Utf8(table.GetAutomationParameterId(row));
            paths += '\n';
        }
        WriteFile(kRowPathsFile, paths);
    }
    std::istringstream in(ReadFile(kRowPathsFile));
    int32_t count = 0;
    for (std::string path; std::getline(in, path); ++count)
        EXPECT_GE(p->GetControls().FindExact(YString::FromCString(path.c_str())), 0) << path;
    EXPECT_GT(count, 32);
}

TEST(ProductMacroRows, AStateMainSavedLoadsAndSavesIdentically)
{
    if (Writing())
    {
        auto p = MakeProduct();
        Edit(*p);
        const std::vector<uint8_t> bytes = SaveState(*p);
        WriteFile(kStateFile, std::string(bytes.begin(), bytes.end()));
    }
    const std::string stored = ReadFile(kStateFile);
    ASSERT_FALSE(stored.empty());
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());

    auto q = MakeProduct();
    ASSERT_TRUE(YHostStateChunk::LoadSettings(*q, *q, bytes.data(), int64_t(bytes.size())));
    EXPECT_EQ(SaveState(*q), bytes);

    // The same edits made today give the same bytes.
    auto r = MakeProduct();
    Edit(*r);
    EXPECT_EQ(SaveState(*r), bytes);
}

TEST(ProductMacroRows, RangeRowsReachTheTargetsAndTargetsPastTheRecordsKeepTheirRows)
{
    auto p = MakeProduct();
    YMultiParameter* wide = nullptr;
    for (int32_t i = 0; i < p->GetMultiParameterCountInUse() && !wide; ++i)
        if (p->GetMultiParameterAt(i).GetTargetCount() > YParameterRangeRecord::kRecordCount)
            wide = &p->GetMultiParameterAt(i);
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(wide->HasRangeParameters());
    const std::string group = "MultiParameters - " + Utf8(YString(wide->m_Value.GetId())) + " - ";
    for (int32_t k = 0; k < wide->GetTargetCount(); ++k)
    {
        const std::string name = group + "Parameter " + std::to_string(k + 1);
        YParameterBase* value = Row(*p, (name + " Value").c_str());
        YParameterBase* range = Row(*p, (name + " Range").c_str());
        ASSERT_NE(value, nullptr) << name;
        YMultiParameterTarget& target = *wide->GetTarget(k);
        if (k < YParameterRangeRecord::kRecordCount)
        {
            EXPECT_EQ(value, &wide->GetRangeRecord(k).m_Parts[YParameterRangeForward::kValue]) << name;
            EXPECT_NE(range, nullptr) << name;
        }
        else
        {
            EXPECT_EQ(value, &target.GetBaseValue()) << name;
            EXPECT_EQ(range, nullptr) << name;
        }
        EXPECT_EQ(value->GetNormalized(), target.GetBaseValue().GetNormalized()) << name;
    }
    for (const char* own : {"Speed", "Switch time", "Step count"})
        EXPECT_NE(Row(*p, (group + own).c_str()), nullptr) << own;
}
}  // namespace product_macro_rows_test
