// The framework globals: start and shut-down, the built-in data, resource texts.
#include "runtime/YFrameworkGlobals.h"

#include "core/YBuffer.h"
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YRecordPool.h"
#include "core/YMemoryStream.h"
#include "io/YTextCodec.h"

#include "FakeResourceLibrary.h"
#include "TestText.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

namespace framework_globals_test
{
namespace
{
class FrameworkGlobals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Globals.IsStarted());
        ASSERT_FALSE(YGlobalLock::IsStarted());
        m_Globals.SetResourceLibrary(new FakeResourceLibrary(m_Log));
    }
    void TearDown() override
    {
        m_Globals.Shutdown();
        delete m_Globals.SetResourceLibrary(nullptr);
        YFrameworkGlobals::RegisterBuiltInResourceLibrary(nullptr, 0);
        YFrameworkGlobals::RegisterBuiltInBlock(nullptr, 0);
        YFrameworkGlobals::RegisterResourceTexts(nullptr);
    }

    YFrameworkGlobals& m_Globals = YFrameworkGlobals::Get();
    FakeResourceLog m_Log;
};

const char* const kTexts[] = {
    "X", "x",
    "A1", "A{{{X}}}B",
    "A2", "A{{{Missing}}}B",
    "A3", "A{{{X",
    "Nest", "<{{{Inner}}}>",
    "Inner", "i{{{X}}}i",
    "Twice", "{{{X}}}-{{{x}}}",
    "Self", "s{{{SELF}}}s",
    "P", "p{{{Q}}}",
    "Q", "q{{{P}}}",
    "Open", "[{{{",
    "Span", "{{{Open}}} tail }}}!",
    "Caf\xE9", "accent",
    nullptr,
};

const uint8_t kBlock[] = {1, 2, 3, 4, 5};
}  // namespace

TEST_F(FrameworkGlobals, ResourceTextsExpandTheirReferences)
{
    YFrameworkGlobals::RegisterResourceTexts(kTexts);
    m_Globals.Start();
    struct Case { const char* name; const char* text; } cases[] = {
        {"A1", "AxB"},                   // a reference is replaced by the named text
        {"a1", "AxB"},                   // names are found without regard to case
        {"A2", "AB"},                    // a missing name gives an empty text
        {"A3", "A{{{X"},                 // an opening without a closing stays
        {"Nest", "<ixi>"},               // references inside referenced texts expand too
        {"Twice", "x-x"},
        {"Self", "ss"},                  // a text that refers to itself: the reference is empty
        {"P", "pq"},                     // the same through another text
        {"Span", "[!"},                  // an opening left by a replacement closes further on
        {"cafe", "accent"},              // and without regard to accents
        {"Missing", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        YString name;
        name.SetLiteral(c.name);
        EXPECT_EQ(Utf8(GetResourceText(name)), c.text) << c.name;
    }
}

TEST_F(FrameworkGlobals, TextsAreServedOnlyWhileStarted)
{
    YFrameworkGlobals::RegisterResourceTexts(kTexts);
    EXPECT_EQ(Utf8(GetResourceText(YString("X"))), "");
    m_Globals.Start();
    EXPECT_EQ(Utf8(GetResourceText(YString("X"))), "x");
    EXPECT_EQ(m_Globals.GetTextMap().GetEntryCount(), 13);
    m_Globals.Shutdown();
    EXPECT_EQ(Utf8(GetResourceText(YString("X"))), "");
    EXPECT_EQ(m_Globals.GetTextMap().GetBucketCount(), 0) << "the buckets are freed";
    // A start without a registered table leaves the map empty.
    YFrameworkGlobals::RegisterResourceTexts(nullptr);
    m_Globals.Start();
    EXPECT_EQ(m_Globals.GetTextMap().GetEntryCount(), 0);
}

TEST_F(FrameworkGlobals, StartLoadsTheBuiltInLibraryOnceUntilShutDown)
{
    const std::vector<uint8_t> image = MakeLibraryImage(3, 4, "idx", "data");
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), int32_t(image.size()));

    m_Globals.Start();
    EXPECT_TRUE(m_Globals.IsStarted());
    EXPECT_EQ(m_Log.loadsFromMemory, 1);
    // Loaded from the program's bytes without a copy.
    EXPECT_EQ(m_Log.bytes, image.data());
    EXPECT_EQ(m_Log.size, int64_t(image.size()));

    m_Globals.Start();
    EXPECT_EQ(m_Log.loadsFromMemory, 1) << "a second start without a shut-down does nothing";

    m_Globals.Shutdown();
    EXPECT_FALSE(m_Globals.IsStarted());
    EXPECT_EQ(m_Log.clears, 1);
    EXPECT_FALSE(m_Globals.GetResourceLibrary()->HasIndex());

    m_Globals.Start();
    EXPECT_EQ(m_Log.loadsFromMemory, 2) << "each start after a shut-down loads it again";
    EXPECT_TRUE(m_Globals.GetResourceLibrary()->HasIndex());
}

TEST_F(FrameworkGlobals, NothingIsLoadedWithoutARegisteredLibrary)
{
    m_Globals.Start();
    EXPECT_EQ(m_Log.loadsFromMemory, 0);
    m_Globals.Shutdown();
    // An empty registration counts as none.
    const std::vector<uint8_t> image = MakeLibraryImage(0, 0, "", "");
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), 0);
    m_Globals.Start();
    EXPECT_EQ(m_Log.loadsFromMemory, 0);
}

TEST_F(FrameworkGlobals, AFailedStartLeavesTheGlobalsStoppedAndEmpty)
{
    const std::vector<uint8_t> image = MakeLibraryImage(3, 4, "idx", "data");
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), int32_t(image.size()));
    YFrameworkGlobals::RegisterBuiltInBlock(kBlock, int32_t(sizeof(kBlock)));
    YFrameworkGlobals::RegisterResourceTexts(kTexts);
    m_Log.failLoad = true;
    try
    {
        m_Globals.Start();
        FAIL() << "the library's failure passes to the caller";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "damaged built-in library");
    }
    EXPECT_FALSE(m_Globals.IsStarted());
    EXPECT_FALSE(YGlobalLock::IsStarted());
    EXPECT_EQ(m_Globals.GetTextMap().GetEntryCount(), 0);
    EXPECT_EQ(m_Globals.GetBuiltInStream().GetSize(), 0);

    m_Log.failLoad = false;
    m_Globals.Start();
    EXPECT_TRUE(m_Globals.IsStarted());
    EXPECT_EQ(m_Globals.GetTextMap().GetEntryCount(), 13) << "no entry twice after the failed start";
}

TEST_F(FrameworkGlobals, TheBuiltInStreamBorrowsTheRegisteredBlockWhileStarted)
{
    YFrameworkGlobals::RegisterBuiltInBlock(kBlock, int32_t(sizeof(kBlock)));
    YMemoryStream& stream = m_Globals.GetBuiltInStream();
    EXPECT_EQ(stream.GetSize(), 0);
    m_Globals.Start();
    EXPECT_EQ(stream.GetData(), kBlock);
    EXPECT_TRUE(stream.IsBorrowed());
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(stream.GetPosition(), 0);
    uint8_t bytes[5] = {};
    EXPECT_EQ(stream.Read(bytes, 5), 5);
    EXPECT_EQ(bytes[4], 5);
    m_Globals.Shutdown();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(FrameworkGlobals, TheGlobalEventLockIsOnOnlyWhileStarted)
{
    EXPECT_EQ(&m_Globals.GetGlobalEventLock(), &YGlobalLock::GetSection());
    m_Globals.Start();
    EXPECT_TRUE(YGlobalLock::IsStarted());
    m_Globals.Shutdown();
    EXPECT_FALSE(YGlobalLock::IsStarted());
}

TEST_F(FrameworkGlobals, ShutdownStopsBothPoolsAndTheSecondRunsAtPriorityFive)
{
    TestWatchdog watchdog;
    YWorkerPool& second = m_Globals.GetSecondWorkerPool();
    m_Globals.Start();
    EXPECT_EQ(second.GetPriority(), 5);
    m_Globals.GetWorkerPool().SetThreadCount(2);
    second.SetThreadCount(1);
    EXPECT_EQ(m_Globals.GetWorkerPool().GetThreadCount(), 2);
    m_Globals.Shutdown();
    EXPECT_EQ(m_Globals.GetWorkerPool().GetThreadCount(), 0);
    EXPECT_EQ(second.GetThreadCount(), 0);
}

TEST_F(FrameworkGlobals, CodecLookupByNameWorksAcrossAShutdown)
{
    m_Globals.Start();
    const YTextCodec* codec = YTextCodec::FromName(YString("latin2"));
    ASSERT_NE(codec, nullptr);
    m_Globals.Shutdown();
    EXPECT_EQ(YTextCodec::FromName(YString("ISO-8859-2")), codec) << "the lookup is built again";
    EXPECT_EQ(Utf8(codec->GetName()), "ISO-8859-2");
}

TEST_F(FrameworkGlobals, BufferRecordsComeFromTheGlobalPool)
{
    EXPECT_EQ(&m_Globals.GetBufferPool(), &YBufferPool::Global());
    EXPECT_EQ(&m_Globals.GetNodePool(), &YNodePool::Global());
    YBuffer* buffer = m_Globals.AllocateBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetSize(), 0);
    EXPECT_FALSE(buffer->IsBorrowed());
    buffer->Resize(16);
    buffer->~YBuffer();
    m_Globals.GetBufferPool().Release(buffer);
}
}  // namespace framework_globals_test
