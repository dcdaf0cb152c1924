#include "core/YStreamWriteBuffer.h"

#include "TestText.h"
#include "core/YException.h"
#include "core/YStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stream_write_buffer_test
{
namespace
{
// Records every Write as one piece; can be told to fail.
class RecordingStream : public YStream
{
public:
    void Write(const void* data, int64_t n) override
    {
        if (fail) throw YException(YString("disk full"), YException::kIOError);
        writes.emplace_back(static_cast<const char*>(data), size_t(n));
    }
    std::vector<std::string> writes;
    bool fail = false;
};

YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }
using Pieces = std::vector<std::string>;
}  // namespace

TEST(YStreamWriteBuffer, SmallTextsCollectInTheBuffer)
{
    RecordingStream target;
    {
        YStreamWriteBuffer buffer(&target, 16);
        buffer.WriteText(YString("abc"), false);
        buffer.WriteText(YString("de"), true);
        buffer.WriteText(W(u"\u00e9\u20ac"), true);   // UTF-16 text goes as UTF-8
        EXPECT_TRUE(target.writes.empty());
        EXPECT_EQ(buffer.m_Pending, 12);
        buffer.Flush();
        EXPECT_EQ(target.writes, (Pieces{std::string("abcde\0\xc3\xa9\xe2\x82\xac\0", 12)}));
        buffer.WriteText(YString("tail"), false);
    }
    // The destructor writes what is pending.
    EXPECT_EQ(target.writes.back(), "tail");
}

TEST(YStreamWriteBuffer, ATextThatFillsTheFreeRoomGoesStraightThrough)
{
    RecordingStream target;
    YStreamWriteBuffer buffer(&target, 8);
    buffer.WriteText(YString("abc"), false);
    buffer.WriteText(YString("1234"), false);   // 3 + 4 < 8: copied
    EXPECT_TRUE(target.writes.empty());
    buffer.WriteText(YString("x"), false);      // 7 + 1 = 8: not strictly smaller
    EXPECT_EQ(target.writes, (Pieces{"abc1234", "x"}));
    EXPECT_EQ(buffer.m_Pending, 0);

    // A long text: the pending bytes first, then the text in one piece.
    buffer.WriteText(YString("ab"), false);
    buffer.WriteText(W(u"a long text, in UTF-16 \u00fc"), true);
    EXPECT_EQ(target.writes, (Pieces{"abc1234", "x", "ab", std::string("a long text, in UTF-16 \xc3\xbc\0", 26)}));
}

TEST(YStreamWriteBuffer, BorrowedBuffersAndFailingStreams)
{
    RecordingStream target;
    uint8_t room[4];
    {
        YStreamWriteBuffer buffer(&target, room, 4);
        buffer.WriteText(YString("ab"), false);
        EXPECT_EQ(room[0], 'a');
        target.fail = true;
        try
        {
            buffer.WriteText(YString("cd"), false);
            ADD_FAILURE() << "the stream's failure did not pass through";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "disk full");
            EXPECT_EQ(e.GetCode(), YException::kIOError);
        }
        buffer.WriteText(YString("e"), false);
        // Destroyed with pending bytes and a failing stream: nothing escapes the destructor.
    }
    EXPECT_TRUE(target.writes.empty());
}
}  // namespace stream_write_buffer_test
