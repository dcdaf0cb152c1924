#include "io/YFileMapping.h"

#include "core/YMemoryStream.h"
#include "io/YMD5Stream.h"
#include "support/Oracle.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

namespace file_mapping_test
{
TEST(YFileMapping, ReadsAndSeeksLikeAMemoryStream)
{
    TempFolder dir;
    const std::string path = dir / "mapped.bin";
    WriteFileBytes(path, "0123456789");
    YFileMapping m;
    EXPECT_FALSE(m.IsOpen());
    m.Open(YString::FromCString(path.c_str()));
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(Utf8(m.m_Name), path);
    EXPECT_EQ(m.GetSize(), 10);
    ASSERT_NE(m.GetData(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetData()), 10), "0123456789");

    char b[16];
    EXPECT_EQ(m.Read(b, 4), 4);
    EXPECT_EQ(std::string(b, 4), "0123");
    struct Case
    {
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    const Case cases[] = {{-10, 0, 0}, {20, 0, 10}, {-3, 2, 7}, {-100, 1, 0}, {5, 1, 5}, {INT64_MAX, 1, 10}};
    for (const Case& c : cases)
    {
        m.Seek(c.offset, c.origin);
        EXPECT_EQ(m.GetPosition(), c.position);
    }
    EXPECT_TRUE(m.IsEnd());
    EXPECT_EQ(m.Read(b, 16), 0);
    m.Seek(7, YStream::kFromStart);
    EXPECT_EQ(m.Read(b, 16), 3);
    EXPECT_EQ(std::string(b, 3), "789");

    const YException origin = Thrown([&] { m.Seek(0, 9); });
    EXPECT_EQ(MessageOf(origin), "Invalid seek origin.");
    EXPECT_EQ(origin.GetCode(), 2);
    const YException negative = Thrown([&] { m.Read(b, -1); });
    EXPECT_EQ(MessageOf(negative), "Trying to read a block of negative size.");
    EXPECT_EQ(negative.GetCode(), 0);

    // It can only be read.
    const YException write = Thrown([&] { m.Write("x", 1); });
    EXPECT_EQ(MessageOf(write), "Service \"write to stream\" is not implemented.");
    EXPECT_EQ(write.GetCode(), 1);
    EXPECT_EQ(MessageOf(Thrown([&] { m.Flush(); })), "Service \"flush stream\" is not implemented.");
    EXPECT_EQ(Thrown([&] { m.Truncate(); }).GetCode(), 1);

    m.Close();
    EXPECT_FALSE(m.IsOpen());
    EXPECT_TRUE(m.m_Name.IsEmpty());
    EXPECT_EQ(m.GetSize(), 0);
}

TEST(YFileMapping, FailuresNameTheStepAndThePath)
{
    TempFolder dir;
    const std::string missing = dir / "missing.bin";
    YFileMapping m;
    const YException open = Thrown([&] { m.Open(YString::FromCString(missing.c_str())); });
    EXPECT_EQ(MessageOf(open), "Could not open file " + missing + " for mapping. Error: No such file or directory");
    EXPECT_EQ(open.GetCode(), 0);

    const std::string empty = dir / "empty.bin";
    WriteFileBytes(empty, "");
    const YException map = Thrown([&] { m.Open(YString::FromCString(empty.c_str())); });
    EXPECT_EQ(MessageOf(map).rfind("Could not create file mapping for " + empty + ". Error: ", 0), 0u);
    EXPECT_EQ(map.GetCode(), 0);
    EXPECT_FALSE(m.IsOpen());

    // A later Open of a good file works on the same object.
    const std::string good = dir / "good.bin";
    WriteFileBytes(good, "ok");
    m.Open(YString::FromCString(good.c_str()));
    char b[2];
    EXPECT_EQ(m.Read(b, 2), 2);
    EXPECT_EQ(std::string(b, 2), "ok");
}

TEST(YFileMapping, MappedBytesHaveTheDigestMd5sumGives)
{
    TempFolder dir;
    const std::string path = dir / "large.bin";
    std::mt19937 rng(7);
    WriteFileBytes(path, RandomBytes(rng, 3 * 1024 * 1024 + 17));  // several pages, odd tail
    YFileMapping m;
    m.Open(YString::FromCString(path.c_str()));
    YMD5Stream md5;
    md5.Write(m.GetData(), m.GetSize());
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    std::string ours = Utf8(YStream::ToHexText(digest, true));
    for (char& c : ours) c = char(std::tolower(static_cast<unsigned char>(c)));
    const OracleResult r = RunOracle("md5sum '" + path + "' | cut -c1-32 | tr -d '\\n'");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(ours, r.out);
}
}  // namespace file_mapping_test
