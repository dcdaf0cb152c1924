// The system clipboard: data blocks, text with its line ends and control characters, data trees
// in both text forms, and (under an Xvfb the test starts) text exchanged with another X client.
#include "gui/window/YClipboard.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YStream.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"

#include "support/PathText.h"
#include "TestXServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace YClipboardTest
{
using namespace Win32;

namespace
{
YString Text(const char16_t* text) { return YString::FromUTF16(text); }

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SIRELO_HEADLESS", "1", 1);
        ASSERT_TRUE(ResetBackend());
    }
    void TearDown() override
    {
        unsetenv("SIRELO_HEADLESS");
        ResetBackend();
    }
};

// "$" and the framework's Base64 of zlib data that inflates to `bytes` zero bytes.
YString InflatingText(int64_t bytes)
{
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<uint8_t> zeros(1 << 20, 0), out;
    std::vector<uint8_t> chunk(1 << 16);
    for (int64_t left = bytes; left > 0 || z.avail_in > 0;)
    {
        if (z.avail_in == 0)
        {
            const int64_t n = std::min<int64_t>(left, int64_t(zeros.size()));
            z.next_in = zeros.data();
            z.avail_in = uInt(n);
            left -= n;
        }
        z.next_out = chunk.data();
        z.avail_out = uInt(chunk.size());
        deflate(&z, left > 0 ? Z_NO_FLUSH : Z_FINISH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        if (left == 0 && z.avail_in == 0) break;
    }
    int status;
    do
    {
        z.next_out = chunk.data();
        z.avail_out = uInt(chunk.size());
        status = deflate(&z, Z_FINISH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (status == Z_OK);
    deflateEnd(&z);
    YMemoryStream stream;
    stream.Write(out.data(), int64_t(out.size()));
    return YStream::ToBase64Text(stream, true, true);
}

std::unique_ptr<YDataTreeNode> SampleTree()
{
    auto tree = std::make_unique<YDataTreeNode>(Text(u"Préréglage"));
    YVariant v;
    v.SetText(Text(u"Grüße € 日本"));
    tree->SetAttribute(YHashedKey::FromText(Text(u"Größe")), v);
    v.SetInt(42);
    tree->AddSubItem(Text(u"Bänder"))->SetAttribute(YHashedKey::FromLiteral("count"), v);
    return tree;
}
}  // namespace

TEST_F(ClipboardTest, AnEmptyTextIsATwoByteBlockAndEmptyDataChangesNothing)
{
    ClipboardSetText(YString());
    YBuffer data;
    ClipboardGetData(CF_UNICODETEXT, data);
    EXPECT_EQ(data.GetSize(), 2);
    ClipboardSetText(YString("kept"));
    ClipboardSetData(CF_UNICODETEXT, YBuffer());
    EXPECT_EQ(Bytes(ClipboardGetText()), "kept");
}

TEST_F(ClipboardTest, LineEndsBecomeOneLineFeedAndControlCharactersGo)
{
    struct Case
    {
        const char16_t* copied;
        const char* pasted;
    };
    const Case cases[] = {{u"a\r\nb", "a\nb"},        {u"a\rb", "a\nb"},  {u"a\r\r\nb", "a\n\nb"},
                          {u"x\ty\x07z\x1b", "x\tyz"}, {u"end\r", "end\n"}};
    for (const Case& c : cases)
    {
        ClipboardSetText(Text(c.copied));
        EXPECT_EQ(Bytes(ClipboardGetText()), c.pasted) << c.pasted;
    }
}

TEST_F(ClipboardTest, EightBitTextIsReadWhenThatIsAllThereIs)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(block), "plain", 6);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    EXPECT_EQ(Bytes(ClipboardGetText()), "plain");
}

TEST_F(ClipboardTest, TreesPasteBackEqualInBothFormsAndAnEmptyTextEmptiesTheTree)
{
    for (bool compact : {true, false})
    {
        auto tree = SampleTree();
        ClipboardCopyDataTree(*tree, compact);
        const YString text = ClipboardGetText();
        if (compact)
            EXPECT_EQ(text[0], u'$');
        else
            EXPECT_EQ(Bytes(text).rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
        YDataTreeNode pasted;
        try
        {
            ClipboardPasteDataTree(pasted);
        }
        catch (const YException& e)
        {
            ADD_FAILURE() << Bytes(e.GetMessage()) << " " << compact;
        }
        EXPECT_EQ(pasted.Compare(*tree), 0) << compact;
    }
    ClipboardSetText(YString());
    auto tree = SampleTree();
    ClipboardPasteDataTree(*tree);
    EXPECT_EQ(tree->FindSubItem(Text(u"Bänder")), nullptr);
}

TEST_F(ClipboardTest, CompactTextThatInflatesPastTheLoadersLimitIsRefused)
{
    ClipboardSetText(InflatingText(YDataTreeLoadLimits::kMaxInflatedBytes + (1 << 20)));
    auto tree = SampleTree();
    EXPECT_THROW(ClipboardPasteDataTree(*tree), YException);
    EXPECT_NE(tree->FindSubItem(Text(u"Bänder")), nullptr);  // untouched
}

// ---- with another X client ----

namespace
{
// A second client on its own connection and thread: it owns the CLIPBOARD with its text and
// answers requests for it until told to stop.
struct OtherClient
{
    Display* display = nullptr;
    ::Window window = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    bool Open()
    {
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        return true;
    }
    ~OtherClient()
    {
        stop = true;
        if (thread.joinable()) thread.join();
        if (display) XCloseDisplay(display);
    }
    void Own(const std::string& text)
    {
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
        XSync(display, False);
        thread = std::thread([this, text] {
            const ::Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
            while (!stop)
            {
                while (XPending(display))
                {
                    XEvent e;
                    XNextEvent(display, &e);
                    if (e.type != SelectionRequest) continue;
                    XSelectionEvent reply{};
                    reply.type = SelectionNotify;
                    reply.requestor = e.xselectionrequest.requestor;
                    reply.selection = e.xselectionrequest.selection;
                    reply.target = e.xselectionrequest.target;
                    reply.time = e.xselectionrequest.time;
                    reply.property = None;
                    if (e.xselectionrequest.target == utf8)
                    {
                        XChangeProperty(display, reply.requestor, e.xselectionrequest.property, utf8, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
                        reply.property = e.xselectionrequest.property;
                    }
                    XSendEvent(display, reply.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                    XFlush(display);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Pumps our side until the server names a CLIPBOARD owner (at most 3 s).
    bool WaitForAnOwner()
    {
        const ::Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            PlatformPumpMessages(0);
            if (XGetSelectionOwner(display, clipboard) != None) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Asks the CLIPBOARD's owner for UTF-8 text, pumping our side meanwhile.
    bool Paste(std::string& text)
    {
        const ::Atom property = XInternAtom(display, "PASTED", False);
        XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
                          property, window, CurrentTime);
        XFlush(display);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            PlatformPumpMessages(0);
            XEvent e;
            if (!XCheckTypedWindowEvent(display, window, SelectionNotify, &e))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (e.xselection.property == None) return false;
            ::Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            text.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
            return true;
        }
        return false;
    }
};
}  // namespace

TEST(ClipboardX11, AnotherClientPastesOurTextAndWePasteItsText)
{
    if (const std::string why = UseTestXServer(); !why.empty()) GTEST_SKIP() << why;
    // Our pump runs on this thread: the first window makes it the connection's thread.
    HWND pumpWindow = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    {
        OtherClient other;
        ASSERT_TRUE(other.Open());
        ClipboardSetText(Text(u"Grüße aus Sirelo"));
        // The claim is sent by our pump; the other client asks once the server names us owner.
        ASSERT_TRUE(other.WaitForAnOwner());
        std::string pasted;
        ASSERT_TRUE(other.Paste(pasted));
        EXPECT_EQ(pasted, "Grüße aus Sirelo");

        other.Own("from the other client\r\nline two");
        // Our side hears that it lost the selection before it asks.
        for (int i = 0; i < 20; ++i)
        {
            PlatformPumpMessages(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(Bytes(ClipboardGetText()), "from the other client\nline two");
    }
    DestroyWindow(pumpWindow);
    ResetBackend();
}
}  // namespace YClipboardTest
