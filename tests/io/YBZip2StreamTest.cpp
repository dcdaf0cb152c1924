#include "io/YBZip2Stream.h"
#include "core/YMemoryStream.h"

#include "support/Oracle.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace b_zip2_stream_test
{
namespace
{
std::string Contents(YMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

std::string Compress(const std::string& data, int32_t quality, size_t pieces = 1)
{
    YMemoryStream inner;
    YBZip2Stream z;
    z.Attach(&inner, true, quality);
    const size_t step = data.size() / pieces + 1;
    for (size_t at = 0; at < data.size(); at += step)
        z.Write(data.data() + at, int64_t(std::min(step, data.size() - at)));
    EXPECT_EQ(z.GetPosition(), int64_t(data.size()));
    z.Finish();
    z.Close();
    return Contents(inner);
}

std::string Decompress(const std::string& compressed, int64_t chunk = 1000)
{
    YMemoryStream inner;
    inner.Write(compressed.data(), int64_t(compressed.size()));
    inner.Seek(0, YStream::kFromStart);
    YBZip2Stream z;
    z.Attach(&inner, false, 0);
    std::string out;
    std::string buffer(size_t(chunk), '\0');
    for (;;)
    {
        const int64_t got = z.Read(buffer.data(), chunk);
        out.append(buffer.data(), size_t(got));
        if (got < chunk) break;
    }
    EXPECT_TRUE(z.IsEnd());
    EXPECT_EQ(z.GetPosition(), int64_t(out.size()));
    return out;
}

std::vector<std::string> Samples()
{
    std::mt19937 rng(31);
    return {std::string(), std::string("a"), TextLikeBytes(rng, 16384), RandomBytes(rng, 20000),
            TextLikeBytes(rng, 400000), RandomBytes(rng, 70001)};
}
}  // namespace

TEST(YBZip2Stream, RoundTripsInAnyPieces)
{
    for (const std::string& data : Samples())
        for (int32_t quality : {11, 100})
        {
            SCOPED_TRACE(testing::Message() << "size " << data.size() << " quality " << quality);
            const std::string packed = Compress(data, quality, 5);
            EXPECT_TRUE(Decompress(packed, 1000) == data);
            EXPECT_TRUE(Decompress(packed, 1 << 20) == data);
            if (data.size() < 30000)
            {
                EXPECT_TRUE(Decompress(packed, 1) == data);
            }
        }
}

TEST(YBZip2Stream, TheBzip2ToolReadsOurOutputAndWeReadIts)
{
    for (const std::string& data : Samples())
    {
        SCOPED_TRACE(testing::Message() << "size " << data.size());
        const OracleResult back = RunOracle("bzip2 -dc", Compress(data, 100));
        ASSERT_EQ(back.status, 0);
        EXPECT_TRUE(back.out == data);

        for (const char* level : {"-1", "-9"})
        {
            const OracleResult theirs = RunOracle(std::string("bzip2 -c ") + level, data);
            ASSERT_EQ(theirs.status, 0);
            EXPECT_TRUE(Decompress(theirs.out) == data);
        }
    }
}

TEST(YBZip2Stream, QualityChoosesTheBlockSize)
{
    struct Case
    {
        int32_t quality;
        char blockSize;
    };
    const Case cases[] = {{11, '1'}, {20, '1'}, {21, '2'}, {55, '5'}, {91, '9'}, {100, '9'}, {400, '9'}};
    for (const Case& c : cases)
    {
        const std::string packed = Compress("some data", c.quality);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed.substr(0, 4), std::string("BZh") + c.blockSize) << "quality " << c.quality;
    }
    for (int32_t quality : {10, 1, 0, -20})
    {
        YMemoryStream inner;
        YBZip2Stream z;
        const YException e = Thrown([&] { z.Attach(&inner, true, quality); });
        EXPECT_EQ(MessageOf(e), "Could not initialize deflating.") << quality;
        EXPECT_EQ(e.GetCode(), 257);
        EXPECT_FALSE(z.GetSubStream() != nullptr);
    }
}

TEST(YBZip2Stream, TruncatedInputFailsWithCode0AndCorruptedWithCode256)
{
    std::mt19937 rng(8);
    const std::string data = TextLikeBytes(rng, 60000);
    const std::string packed = Compress(data, 100);
    for (size_t keep : {size_t(0), size_t(3), packed.size() / 2, packed.size() - 1})
    {
        const YException e = Thrown([&] { Decompress(packed.substr(0, keep)); });
        EXPECT_EQ(MessageOf(e), "Source compressed stream has invalid content.") << keep;
        EXPECT_EQ(e.GetCode(), 0) << keep;
    }
    struct Damage
    {
        size_t at;
        unsigned char mask;
    };
    const Damage damages[] = {
        {0, 0x01},                  // magic
        {3, 0x40},                  // block size outside 1..9
        {packed.size() - 2, 0x10},  // stream CRC
    };
    for (const Damage& d : damages)
    {
        std::string broken = packed;
        broken[d.at] = char(broken[d.at] ^ d.mask);
        const YException e = Thrown([&] { Decompress(broken); });
        EXPECT_EQ(MessageOf(e), "Source compressed stream has invalid content.") << d.at;
        EXPECT_EQ(e.GetCode(), 256) << d.at;
    }
}

TEST(YBZip2Stream, UnfinishedCompressionMustNotBeClosed)
{
    YMemoryStream inner;
    {
        YBZip2Stream z;
        z.Attach(&inner, true, 100);
        z.Write("abc", 3);
        const YException e = Thrown([&] { z.Close(); });
        EXPECT_EQ(MessageOf(e), "BZIP2 stream has not been terminated.");
        EXPECT_EQ(e.GetCode(), 256);
        YMemoryStream other;
        EXPECT_EQ(Thrown([&] { z.Attach(&other, true, 100); }).GetCode(), 256);
    }
    // Destroying it wrote nothing more.
    EXPECT_EQ(Thrown([&] { Decompress(Contents(inner)); }).GetCode(), 0);

    const std::string empty = Compress(std::string(), 100);
    const OracleResult back = RunOracle("bzip2 -dc | wc -c", empty);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(std::stoi(back.out), 0);
    EXPECT_EQ(Decompress(empty), "");
}
}  // namespace b_zip2_stream_test
