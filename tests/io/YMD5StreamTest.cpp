#include "io/YMD5Stream.h"
#include "core/YMemoryStream.h"

#include "support/Oracle.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

namespace md5_stream_test
{
namespace
{
std::string Hex(YMD5Stream& md5)
{
    YMemoryStream digest;
    md5.WriteDigest(digest);
    EXPECT_EQ(digest.GetSize(), 16);
    std::string hex = Utf8(YStream::ToHexText(digest, true));
    for (char& c : hex) c = char(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

std::string DigestInPieces(const std::string& message, std::mt19937* rng)
{
    YMD5Stream md5;
    size_t at = 0;
    while (at < message.size())
    {
        size_t piece = rng ? size_t((*rng)() % 150) : message.size();
        piece = std::min(piece, message.size() - at);
        md5.Write(message.data() + at, int64_t(piece));
        at += piece;
    }
    md5.Finish();
    return Hex(md5);
}

std::string DigestByteByByte(const std::string& message)
{
    YMD5Stream md5;
    for (char c : message) md5.Write(&c, 1);
    md5.Finish();
    return Hex(md5);
}

std::string Md5sum(const std::string& message)
{
    const OracleResult r = RunOracle("md5sum", message);
    EXPECT_EQ(r.status, 0);
    return r.out.substr(0, 32);
}
}  // namespace

TEST(YMD5Stream, Rfc1321Suite)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto& [message, digest] : suite)
    {
        EXPECT_EQ(DigestInPieces(message, nullptr), digest) << message;
        EXPECT_EQ(DigestByteByByte(message), digest) << message;
    }
}

TEST(YMD5Stream, PaddingBoundariesAgreeWithMd5sum)
{
    std::mt19937 rng(1321);
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100000u})
    {
        const std::string message = RandomBytes(rng, n);
        const std::string expected = Md5sum(message);
        EXPECT_EQ(DigestInPieces(message, nullptr), expected) << n << " bytes in one write";
        EXPECT_EQ(DigestByteByByte(message), expected) << n << " bytes one at a time";
        EXPECT_EQ(DigestInPieces(message, &rng), expected) << n << " bytes in random pieces";
    }
}

TEST(YMD5Stream, HexTextOfTheDigest)
{
    YMD5Stream md5;
    md5.Write("abc", 3);
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    EXPECT_EQ(Utf8(YStream::ToHexText(digest, true)), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5.GetDigestSize(), 16);
}

TEST(YMD5Stream, SharedWritesAndReset)
{
    // WriteString adds the text's UTF-8 bytes, WriteZeros zero bytes.
    YMD5Stream md5;
    md5.WriteString(YString::FromUTF16(u"\u00FCber", 4));
    md5.WriteZeros(3000);
    md5.Finish();
    EXPECT_EQ(Hex(md5), Md5sum("\xC3\xBC" "ber" + std::string(3000, '\0')));

    // Reset starts again from nothing.
    md5.Reset();
    md5.Write("abc", 3);
    md5.Finish();
    EXPECT_EQ(Hex(md5), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(YMD5Stream, ReadingIsNotOffered)
{
    YMD5Stream md5;
    char buffer[4];
    const YException e = Thrown([&] { md5.Read(buffer, 4); });
    EXPECT_EQ(e.GetCode(), YException::kNotImplemented);
    EXPECT_EQ(MessageOf(e), "Service \"read from stream\" is not implemented.");
    EXPECT_EQ(Thrown([&] { md5.GetSize(); }).GetCode(), YException::kNotImplemented);
    EXPECT_EQ(Thrown([&] { md5.GetPosition(); }).GetCode(), YException::kNotImplemented);
}
}  // namespace md5_stream_test
