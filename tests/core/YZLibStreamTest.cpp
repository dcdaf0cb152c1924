#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

#include "support/Oracle.h"
#include "support/StreamProbe.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace z_lib_stream_test
{
namespace
{
std::string Contents(YMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

std::string Compress(const std::string& data, int32_t quality, bool scramble = false, size_t pieces = 1)
{
    YMemoryStream inner;
    YZLibStream z;
    z.m_Scramble = scramble;
    z.Attach(&inner, true, quality);
    const size_t step = data.size() / pieces + 1;
    for (size_t at = 0; at < data.size(); at += step)
        z.Write(data.data() + at, int64_t(std::min(step, data.size() - at)));
    EXPECT_EQ(z.GetPosition(), int64_t(data.size()));
    z.Finish();
    z.Close();
    return Contents(inner);
}

// Reads everything back in reads of `chunk` bytes.
std::string Decompress(const std::string& compressed, bool scramble = false, int64_t chunk = 1000)
{
    YMemoryStream inner;
    inner.Write(compressed.data(), int64_t(compressed.size()));
    inner.Seek(0, YStream::kFromStart);
    YZLibStream z;
    z.m_Scramble = scramble;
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


void PutRecord(std::string& out, const std::string& bytes)
{
    const uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
    out += bytes;
}

std::string TakeRecord(const std::string& in, size_t& at)
{
    if (at + 4 > in.size()) return "<missing record>";
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(static_cast<unsigned char>(in[at + size_t(i)])) << (8 * i);
    at += 4;
    const std::string bytes = in.substr(at, n);
    at += n;
    return bytes;
}

std::vector<std::string> Samples()
{
    std::mt19937 rng(2024);
    return {std::string(), std::string("a"), TextLikeBytes(rng, 4096), RandomBytes(rng, 5000),
            TextLikeBytes(rng, 300000), RandomBytes(rng, 70001)};
}
}  // namespace

TEST(YZLibStream, RoundTripsInAnyPieces)
{
    for (const std::string& data : Samples())
        for (int32_t quality : {0, 50, 100})
        {
            SCOPED_TRACE(testing::Message() << "size " << data.size() << " quality " << quality);
            const std::string packed = Compress(data, quality, false, 7);
            if (data.size() < 10000)
            {
                EXPECT_EQ(Decompress(packed, false, 1), data);
            }
            EXPECT_TRUE(Decompress(packed, false, 4096) == data);
            EXPECT_TRUE(Decompress(packed, false, 1 << 20) == data);
        }
}

TEST(YZLibStream, PythonReadsOurOutputAndWeReadPythons)
{
    // One Python run for all samples: each record is a 4-byte little-endian length and its bytes;
    // Python decompresses our output and compresses the raw sample.
    const std::vector<std::string> samples = Samples();
    std::string input;
    for (const std::string& data : samples)
    {
        PutRecord(input, Compress(data, 100));
        PutRecord(input, data);
    }
    const OracleResult py = RunOracle(
        "python3 -c \"import sys,zlib,struct\n"
        "d=sys.stdin.buffer.read(); o=sys.stdout.buffer; at=0\n"
        "def take():\n"
        "  global at\n"
        "  n=struct.unpack_from('<I',d,at)[0]; at+=4+n; return d[at-n:at]\n"
        "while at<len(d):\n"
        "  for r in (zlib.decompress(take()), zlib.compress(take(),6)): o.write(struct.pack('<I',len(r))+r)\n\"",
        input);
    ASSERT_EQ(py.status, 0);
    size_t at = 0;
    for (const std::string& data : samples)
    {
        SCOPED_TRACE(testing::Message() << "size " << data.size());
        EXPECT_TRUE(TakeRecord(py.out, at) == data);
        EXPECT_TRUE(Decompress(TakeRecord(py.out, at)) == data);
    }
    EXPECT_EQ(at, py.out.size());
}

TEST(YZLibStream, QualityChoosesTheLevel)
{
    // Our output equals Python's for the level that the quality stands for: (quality - 1) / 10
    // clamped to 0..9, level 0 storing without compression. Python runs the same system zlib.
    std::mt19937 rng(5);
    const std::string data = TextLikeBytes(rng, 200000);
    struct Case
    {
        int32_t quality, level;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {1, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {61, 6}, {91, 9}, {100, 9}, {250, 9}};
    std::string python = "import sys,zlib\nd=sys.stdin.buffer.read()\n";
    for (const Case& c : cases) python += "print(zlib.compress(d," + std::to_string(c.level) + ").hex())\n";
    const OracleResult expected = RunOracle("python3 -c '" + python + "'", data);
    ASSERT_EQ(expected.status, 0);
    size_t start = 0;
    for (const Case& c : cases)
    {
        const size_t end = expected.out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string ours = Compress(data, c.quality);
        const std::string theirs = expected.out.substr(start, end - start);
        if (c.level > 0)
        {
            EXPECT_TRUE(LowerHex(ours) == theirs) << "quality " << c.quality;
        }
        else
        {
            // Stored blocks are cut where the output buffer ends, so only the header (which names
            // the level class) and the content can match.
            EXPECT_EQ(LowerHex(ours.substr(0, 2)), theirs.substr(0, 4)) << "quality " << c.quality;
            EXPECT_TRUE(Decompress(ours) == data);
        }
        start = end + 1;
    }
    // Level 0 stores: the output is a little larger than the input; level 9 compresses.
    EXPECT_GT(Compress(data, 10).size(), data.size());
    EXPECT_LT(Compress(data, 100).size(), data.size() / 4);
}

TEST(YZLibStream, CompressingNothingGivesACompleteEmptyStream)
{
    const std::string packed = Compress(std::string(), 100);
    ASSERT_GE(packed.size(), 8u);
    const OracleResult back = RunOracle(
        "python3 -c \"import sys,zlib; d=zlib.decompress(sys.stdin.buffer.read()); print(len(d))\"", packed);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, "0\n");
    YMemoryStream inner;
    inner.Write(packed.data(), int64_t(packed.size()));
    inner.Seek(0, YStream::kFromStart);
    YZLibStream z;
    z.Attach(&inner, false, 0);
    char b[16];
    EXPECT_EQ(z.Read(b, 16), 0);
    EXPECT_TRUE(z.IsEnd());
}

TEST(YZLibStream, ReadPastTheEndReturnsTheRestThenNothing)
{
    const std::string data(1000, 'k');
    const std::string packed = Compress(data, 60);
    YMemoryStream inner;
    inner.Write(packed.data(), int64_t(packed.size()));
    inner.Seek(0, YStream::kFromStart);
    YZLibStream z;
    z.Attach(&inner, false, 0);
    std::string buffer(5000, '\0');
    EXPECT_EQ(z.Read(buffer.data(), 5000), 1000);
    EXPECT_TRUE(z.IsEnd());
    EXPECT_EQ(buffer.substr(0, 1000), data);
    const int64_t innerPosition = inner.GetPosition();
    EXPECT_EQ(z.Read(buffer.data(), 5000), 0);
    EXPECT_EQ(inner.GetPosition(), innerPosition);
    EXPECT_EQ(z.GetPosition(), 1000);
}

TEST(YZLibStream, TruncatedInputFailsWithCode0AndCorruptedWithCode256)
{
    std::mt19937 rng(77);
    const std::string data = TextLikeBytes(rng, 50000);
    const std::string packed = Compress(data, 100);
    for (size_t keep : {size_t(0), size_t(1), size_t(2), packed.size() / 2, packed.size() - 4, packed.size() - 1})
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
        {0, 0x01},                  // header: bad compression method
        {1, 0x01},                  // header: check bits fail
        {packed.size() - 1, 0x40},  // Adler-32 trailer
        {packed.size() - 3, 0x01},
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

TEST(YZLibStream, UnfinishedCompressionMustNotBeClosed)
{
    YMemoryStream inner;
    YMemoryStream other;
    {
        YZLibStream z;
        z.Attach(&inner, true, 100);
        z.Write(std::string(100000, 'x').data(), 100000);
        const YException e = Thrown([&] { z.Close(); });
        EXPECT_EQ(MessageOf(e), "ZLIB stream has not been terminated.");
        EXPECT_EQ(e.GetCode(), 256);
        EXPECT_EQ(Thrown([&] { z.Attach(&other, true, 100); }).GetCode(), 256);
        EXPECT_EQ(z.GetSubStream(), &inner);  // unchanged by the refusals
    }
    // Destroying it wrote nothing more: the data has no end, so reading it fails as truncated.
    const std::string partial = Contents(inner);
    EXPECT_EQ(Thrown([&] { Decompress(partial); }).GetCode(), 0);
    EXPECT_EQ(other.GetSize(), 0);

    // A finished stream may be attached again and used for the other direction.
    YMemoryStream first, second;
    YZLibStream z;
    z.Attach(&first, true, 100);
    z.Write("abc", 3);
    z.Finish();
    z.Attach(&second, true, 100);
    z.Write("defg", 4);
    EXPECT_EQ(z.GetPosition(), 4);
    z.Finish();
    EXPECT_EQ(Decompress(Contents(first)), "abc");
    EXPECT_EQ(Decompress(Contents(second)), "defg");
    second.Seek(0, YStream::kFromStart);
    z.Attach(&second, false, 0);
    char b[8];
    EXPECT_EQ(z.Read(b, 8), 4);
    z.Close();  // a decompressing stream may be closed at any time
    EXPECT_EQ(z.GetSubStream(), nullptr);
}

TEST(YZLibStream, SeeksOnlyForwardAndHasNoSize)
{
    std::string data;
    for (int i = 0; i < 5000; ++i) data += char('a' + i % 26);
    const std::string packed = Compress(data, 100);
    YMemoryStream inner;
    inner.Write(packed.data(), int64_t(packed.size()));
    inner.Seek(0, YStream::kFromStart);
    YZLibStream z;
    z.Attach(&inner, false, 0);
    z.Seek(0, YStream::kFromStart);  // nothing read yet: a seek to the start is allowed
    z.Seek(3000, YStream::kFromStart);
    EXPECT_EQ(z.GetPosition(), 3000);
    char b[4];
    EXPECT_EQ(z.Read(b, 4), 4);
    EXPECT_EQ(std::string(b, 4), data.substr(3000, 4));
    z.Seek(10, YStream::kFromCurrent);
    EXPECT_EQ(z.Read(b, 1), 1);
    EXPECT_EQ(b[0], data[3014]);
    const YException back = Thrown([&] { z.Seek(0, YStream::kFromStart); });
    EXPECT_EQ(MessageOf(back), "Service \"backward seek in a stream\" is not implemented.");
    EXPECT_EQ(back.GetCode(), 1);
    const YException size = Thrown([&] { z.GetSize(); });
    EXPECT_EQ(MessageOf(size), "Service \"stream size detection\" is not implemented.");
    EXPECT_EQ(size.GetCode(), 1);
    EXPECT_EQ(Thrown([&] { z.Truncate(); }).GetCode(), 1);
    EXPECT_TRUE(z.IsOpen());
}

TEST(YZLibStream, ScrambledDataRoundTripsOnlyWhenBothSidesScramble)
{
    std::mt19937 rng(404);
    for (const std::string& data : {std::string("short"), TextLikeBytes(rng, 100000), RandomBytes(rng, 30000)})
    {
        SCOPED_TRACE(testing::Message() << "size " << data.size());
        const std::string plain = Compress(data, 100);
        const std::string scrambled = Compress(data, 100, true, 3);
        // The inner stream sees other bytes, of the same count, than the plain zlib data.
        ASSERT_EQ(scrambled.size(), plain.size());
        EXPECT_NE(scrambled, plain);
        EXPECT_TRUE(Decompress(scrambled, true) == data);
        EXPECT_TRUE(Decompress(scrambled, true, 7) == data);

        const YException oneSided = Thrown([&] { Decompress(scrambled, false); });
        EXPECT_EQ(MessageOf(oneSided), "Source compressed stream has invalid content.");
        const YException otherSide = Thrown([&] { Decompress(plain, true); });
        EXPECT_EQ(MessageOf(otherSide), "Source compressed stream has invalid content.");
        if (data.size() != 100000) continue;
        // Python's zlib cannot read the scrambled bytes either.
        const OracleResult py = RunOracle(
            "python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\" 2>/dev/null",
            scrambled);
        EXPECT_NE(py.status, 0);
    }

    // Every attachment starts the key afresh: two streams scrambled by one object read back alike.
    YMemoryStream first, second;
    YZLibStream z;
    z.m_Scramble = true;
    z.Attach(&first, true, 100);
    z.Write("same bytes", 10);
    z.Finish();
    z.Attach(&second, true, 100);
    z.Write("same bytes", 10);
    z.Finish();
    EXPECT_EQ(Contents(first), Contents(second));
}

// A bound on the inflated bytes: exactly the bound reads whole in reads of any size; one byte
// more is refused with its own message and flag, whatever the read sizes.
TEST(YZLibStream, InflateLimitRefusesTheByteAfterIt)
{
    std::mt19937 rng(7);
    const std::string data = TextLikeBytes(rng, 20000);
    const std::string packed = Compress(data, 100);
    for (int64_t chunk : {int64_t(1), int64_t(999), int64_t(4096), int64_t(20000), int64_t(1) << 20})
        for (int64_t limit : {int64_t(20000), int64_t(19999), int64_t(1), int64_t(0)})
        {
            YMemoryStream inner;
            inner.Write(packed.data(), int64_t(packed.size()));
            inner.Seek(0, YStream::kFromStart);
            YZLibStream z;
            z.SetInflateLimit(limit);
            z.Attach(&inner, false, 0);
            std::string out, buffer(size_t(chunk), '\0');
            try
            {
                for (int64_t got; (got = z.Read(buffer.data(), chunk)) > 0;) out.append(buffer.data(), size_t(got));
                EXPECT_TRUE(limit == 0 || limit >= 20000) << chunk << " " << limit;
                EXPECT_EQ(out, data);
                EXPECT_FALSE(z.HasPassedInflateLimit());
            }
            catch (const YException& e)
            {
                EXPECT_TRUE(limit > 0 && limit < 20000) << chunk << " " << limit;
                EXPECT_EQ(MessageOf(e), "Compressed data inflates to more than " + std::to_string(limit) + " bytes.");
                EXPECT_EQ(e.GetCode(), YException::kIOError);
                EXPECT_TRUE(z.HasPassedInflateLimit());
                EXPECT_LE(int64_t(out.size()), limit);
                EXPECT_EQ(out, data.substr(0, out.size()));
                EXPECT_THROW(z.Read(buffer.data(), chunk), YException);  // stays refused
            }
            // A new attachment starts unrefused, with the bound kept.
            inner.Seek(0, YStream::kFromStart);
            z.Attach(&inner, false, 0);
            EXPECT_FALSE(z.HasPassedInflateLimit());
        }
}
}  // namespace z_lib_stream_test
