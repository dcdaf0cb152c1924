#include "io/YHTTPStream.h"

#include "LocalServer.h"
#include "support/Oracle.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <random>
#include <string>
#include <vector>

namespace http_stream_test
{
namespace
{
// A hang detector, not a time limit: the endless-header test reads three 256 KB headers one byte
// per call, and under the sanitizers at the lowest priority beside the plain tests that took
// more than a minute.
constexpr int kWatchdogSeconds = 300;

YString Wide(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

// One request as the server received it: the header up to the empty line, then the body of the
// length that the header gave.
std::string ReadRequest(int fd)
{
    std::string request = ReadUntil(fd, "\n\n");
    const size_t at = request.find("Content-Length: ");
    if (at != std::string::npos) request += ReadExactly(fd, std::stoul(request.substr(at + 16)));
    return request;
}

// A server that answers each of its connections with the next reply and records the requests.
struct ReplyServer
{
    explicit ReplyServer(std::vector<std::string> replies)
        : m_Replies(std::move(replies)), m_Server(
                                             [this](int fd, int i) {
                                                 m_Requests.push_back(ReadRequest(fd));
                                                 SendAll(fd, m_Replies[size_t(i)]);
                                             },
                                             int(m_Replies.size()))
    {
    }
    uint16_t Port() const { return m_Server.Port(); }

    std::vector<std::string> m_Replies;
    std::vector<std::string> m_Requests;
    LocalServer m_Server;
};

std::string Body(YHTTPStream& http)
{
    std::string body;
    char buffer[1000];
    for (;;)
    {
        const int64_t got = http.Read(buffer, sizeof buffer);
        if (got > 0) body.append(buffer, size_t(got));
        if (got < int64_t(sizeof buffer)) break;
    }
    return body;
}

std::string Host(uint16_t port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\n"; }
}  // namespace

TEST(YHTTPStream, UrlTexts)
{
    struct U
    {
        const char* url;
        const char* host;
        const char* path;
        uint16_t port;
    };
    const U cases[] = {{"http://h:8080/p", "h", "/p", 8080},    {"h:0/p", "h", "/p", 80},
                       {"HTTPS://h", "h", "/", 80},             {"h", "h", "/", 80},
                       {"ftp://a.b.c/x/y?q=1", "a.b.c", "/x/y?q=1", 80}, {"h:x/p", "h", "/p", 80},
                       {"h:70000/", "h", "/", 4464}};
    for (const U& c : cases)
    {
        YString host, path;
        uint16_t port = 1;
        ParseURL(YString::FromCString(c.url), host, path, port);
        EXPECT_EQ(Utf8(host), c.host) << c.url;
        EXPECT_EQ(Utf8(path), c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }

    EXPECT_EQ(Utf8(EncodeFormValue(YString("x y"))), "x%20y");
    EXPECT_EQ(Utf8(EncodeFormValue(YString("aZ09-_.~&=%/+"))), "aZ09%2D%5F%2E%7E%26%3D%25%2F%2B");
    EXPECT_EQ(Utf8(EncodeFormValue(Wide(u"\u00FC\u00E9"))), "%FC%E9");
    // Above U+00FF: the bytes of the UTF-8 form.
    EXPECT_EQ(Utf8(EncodeFormValue(Wide(u"\u20AC1"))), "%E2%82%AC1");
    EXPECT_EQ(Utf8(EncodeFormValue(Wide(u"\u0100"))), "%C4%80");
    EXPECT_EQ(Utf8(EncodeFormValue(Wide(u"\U0001F600"))), "%F0%9F%98%80");
    EXPECT_EQ(Utf8(EncodeFormValue(Wide(u"a\xD800" u"b"))), "ab");

    EXPECT_EQ(Utf8(EscapeURLPath(YString("/a b/c?d=%&e\t\x7F\x80"))), "/a%20b/c?d=%&e%09\x7F%80");
    EXPECT_EQ(Utf8(EscapeURLPath(Wide(u"/\u00E9/\u20AC"))), "/%E9/%E2%82%AC");
}

TEST(YHTTPStream, PostRequestBytesAndReply)
{
    Watchdog watchdog(kWatchdogSeconds);
    ReplyServer server({"HTTP/1.1 200 OK\r\ncontent-length: 5\r\nServer: test\r\n\r\nhello"});
    YNamedValueList fields;
    fields.Add(YString("a"), YString("x y"));
    fields.Add(YString("b"), Wide(u"\u00FC"));
    YHTTPStream http;
    EXPECT_EQ(http.GetStatus(), -1);
    http.Open(YString("http://127.0.0.1"), YString("/a b"), &fields, server.Port());
    EXPECT_TRUE(http.SendRequest(0));
    EXPECT_EQ(http.GetStatus(), 200);
    EXPECT_EQ(Utf8(http.GetStatusLine()), "HTTP/1.1 200 OK");
    EXPECT_EQ(http.GetSize(), 5);
    EXPECT_EQ(Utf8(http.GetHeader(YString("CONTENT-LENGTH"))), "5");
    EXPECT_EQ(Utf8(http.GetHeader(YString("server"))), "test");
    EXPECT_EQ(Body(http), "hello");

    ASSERT_EQ(server.m_Requests.size(), 1u);
    EXPECT_EQ(server.m_Requests[0], "POST /a%20b HTTP/1.0\n"
                                    "Content-Type: application/x-www-form-urlencoded\n"
                                    "Content-Length: 13\n" +
                                        Host(server.Port()) +
                                        "Connection: Close\n"
                                        "\n"
                                        "a=x%20y&b=%FC");

    const YException e = Thrown([&] { http.GetHeader(YString("Location")); });
    EXPECT_EQ(MessageOf(e), "Requested HTTP header not found.");
    EXPECT_EQ(e.GetCode(), 513);
}

TEST(YHTTPStream, GetWithQueryAndRequestHeaders)
{
    Watchdog watchdog(kWatchdogSeconds);
    ReplyServer server({"HTTP/1.0 204 No Content\n\n"});
    YHTTPStream http;
    http.AddRequestHeader(YString("User-Agent"), YString("Sirelo"));
    http.AddRequestHeader(YString("X-Count"), YString("2"));
    http.Open(YString("localhost"), YString("/get"), nullptr, server.Port());
    http.m_Method = YHTTPStream::kGet;
    http.m_Query = YString("a=1&b=%20");
    EXPECT_TRUE(http.SendRequest(0));
    EXPECT_EQ(http.GetStatus(), 204);
    EXPECT_EQ(http.GetSize(), 0);  // no Content-Length
    ASSERT_EQ(server.m_Requests.size(), 1u);
    EXPECT_EQ(server.m_Requests[0], "GET /get?a=1&b=%20 HTTP/1.0\n"
                                    "Host: localhost:" +
                                        std::to_string(server.Port()) +
                                        "\n"
                                        "Connection: Close\n"
                                        "User-Agent: Sirelo\n"
                                        "X-Count: 2\n"
                                        "\n");
}

TEST(YHTTPStream, StatusOutsideSuccess)
{
    Watchdog watchdog(kWatchdogSeconds);
    ReplyServer server({"HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nnot", "HTTP/1.0 302 Found\r\nLocation: b\r\n\r\n"});
    {
        YHTTPStream http;
        http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
        EXPECT_FALSE(http.SendRequest(3));
        EXPECT_EQ(http.GetStatus(), 404);
        EXPECT_EQ(Body(http), "not");
    }
    // A redirection with none left is not followed.
    YHTTPStream http;
    http.Open(YString("127.0.0.1"), YString("/x/a.php"), nullptr, server.Port());
    EXPECT_FALSE(http.SendRequest(0));
    EXPECT_EQ(http.GetStatus(), 302);
    EXPECT_EQ(Utf8(http.GetHeader(YString("location"))), "b");
}

TEST(YHTTPStream, RedirectionsRelativeAbsoluteAndToAnotherServer)
{
    Watchdog watchdog(kWatchdogSeconds);
    ReplyServer target({"HTTP/1.0 200 OK\nContent-Length: 4\n\ndone"});
    ReplyServer first({"HTTP/1.1 302 Found\r\nLocation: b.php\r\n\r\n",
                       "HTTP/1.1 301 Moved\r\nLocation: /top/c.php\r\n\r\n",
                       "HTTP/1.1 307 Again\r\nLocation: http://127.0.0.1:" + std::to_string(target.Port()) +
                           "/far?x=1\r\n\r\n"});
    YNamedValueList fields;
    fields.Add(YString("k"), YString("v"));
    YHTTPStream http;
    http.Open(YString("127.0.0.1"), YString("/x/a.php"), &fields, first.Port());
    EXPECT_TRUE(http.SendRequest(5));
    EXPECT_EQ(http.GetStatus(), 200);
    EXPECT_EQ(Utf8(http.GetStatusLine()), "HTTP/1.0 200 OK");
    EXPECT_EQ(http.GetSize(), 4);
    EXPECT_EQ(Body(http), "done");
    // The headers of every reply stay; a name that several gave reads as the latest.
    EXPECT_EQ(Utf8(http.GetHeader(YString("Location"))), "http://127.0.0.1:" + std::to_string(target.Port()) + "/far?x=1");

    ASSERT_EQ(first.m_Requests.size(), 3u);
    EXPECT_EQ(first.m_Requests[0].substr(0, 26), "POST /x/a.php HTTP/1.0\nCon");
    EXPECT_EQ(first.m_Requests[1].substr(0, 26), "POST /x/b.php HTTP/1.0\nCon");
    EXPECT_EQ(first.m_Requests[2].substr(0, 28), "POST /top/c.php HTTP/1.0\nCon");
    ASSERT_EQ(target.m_Requests.size(), 1u);
    EXPECT_EQ(target.m_Requests[0], "POST /far?x=1 HTTP/1.0\n"
                                    "Content-Type: application/x-www-form-urlencoded\n"
                                    "Content-Length: 3\n" +
                                        Host(target.Port()) + "Connection: Close\n\nk=v");
    for (const std::string& r : first.m_Requests) EXPECT_EQ(r.substr(r.size() - 5), "\n\nk=v");
}

TEST(YHTTPStream, RedirectionWithoutLocation)
{
    Watchdog watchdog(kWatchdogSeconds);
    ReplyServer server({"HTTP/1.0 303 See Other\r\nContent-Length: 0\r\n\r\n"});
    YHTTPStream http;
    http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
    const YException e = Thrown([&] { http.SendRequest(1); });
    EXPECT_EQ(MessageOf(e), "Requested HTTP header not found.");
    EXPECT_EQ(e.GetCode(), 513);
    EXPECT_EQ(http.GetStatus(), 303);
}

TEST(YHTTPStream, MalformedReplies)
{
    Watchdog watchdog(kWatchdogSeconds);
    struct M
    {
        std::string reply;
        const char* message;
    };
    const M cases[] = {
        {"", "Invalid HTTP reply header."},
        {"HTTP/1.1\r\n\r\n", "Invalid HTTP reply header line."},
        {"\r\n", "Invalid HTTP reply header line."},
        {"HTTP/1.1 200 OK\r\nServer test\r\n\r\n", "YHTTPStream invalid HTTP reply header line."},
        {"HTTP/1.1 200 OK\r\nServer: test\r\n", "YHTTPStream reading HTTP reply header."},
        {"HTTP/1.1 200 OK", "YHTTPStream reading HTTP reply header."},
    };
    for (const M& c : cases)
    {
        ReplyServer server({c.reply});
        YHTTPStream http;
        http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
        const YException e = Thrown([&] { http.SendRequest(2); });
        EXPECT_EQ(MessageOf(e), c.message) << c.reply;
        EXPECT_EQ(e.GetCode(), 513) << c.reply;
    }
}

TEST(YHTTPStream, PeerClosingEarlyGivesWhatItSentThenTheEnd)
{
    Watchdog watchdog(kWatchdogSeconds);
    ReplyServer server({"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(30, 'b')});
    YHTTPStream http;
    http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
    ASSERT_TRUE(http.SendRequest(0));
    EXPECT_EQ(http.GetSize(), 100);
    char buffer[100];
    EXPECT_EQ(http.Read(buffer, 100), 30);
    EXPECT_EQ(std::string(buffer, 30), std::string(30, 'b'));
    EXPECT_EQ(http.Read(buffer, 100), -1);
}

TEST(YHTTPStream, LongButOrdinaryHeaderAndLargeBody)
{
    Watchdog watchdog(kWatchdogSeconds);
    std::string body(1 << 20, '\0');
    std::mt19937 rng(9);
    for (char& c : body) c = char(rng());
    std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (int i = 0; i < 50; ++i) header += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    ReplyServer server({header + "\r\n" + body});
    YHTTPStream http;
    http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
    ASSERT_TRUE(http.SendRequest(0));
    EXPECT_EQ(http.GetSize(), int64_t(body.size()));
    EXPECT_EQ(http.GetHeader(YString("x-filler-49")).GetLength(), 1000);
    std::string got(body.size(), '\0');
    EXPECT_EQ(http.Read(got.data(), int64_t(got.size())), int64_t(got.size()));
    EXPECT_TRUE(got == body);
}

// Replies are outside data: random bytes and headers without end give a YException or an
// ordinary result, never a crash or a hang.
TEST(YHTTPStream, DamagedRepliesGiveOnlyYException)
{
    Watchdog watchdog(kWatchdogSeconds);
    std::mt19937 rng(2107);
    std::vector<std::string> replies;
    for (int i = 0; i < 40; ++i)
    {
        std::string r = RandomBytes(rng, 1 + rng() % 3000);
        if (i % 2) r = "HTTP/1.1 " + std::to_string(100 + rng() % 500) + " X\r\n" + r;
        if (i % 4 == 3)
        {
            std::string location = RandomBytes(rng, 40);
            for (char& c : location)
                if (c == ':') c = '-';  // never a URL of another host
            r = "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n\r\n";
        }
        replies.push_back(r);
    }
    for (const std::string& reply : replies)
    {
        ReplyServer server({reply});
        YHTTPStream http;
        try
        {
            http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
            if (http.SendRequest(1)) Body(http);
        }
        catch (const YException&)
        {
        }
    }
}

TEST(YHTTPStream, EndlessHeadersAreCut)
{
    Watchdog watchdog(kWatchdogSeconds);
    enum Kind { kManyLines, kOneLine, kStatusLine };
    for (Kind kind : {kManyLines, kOneLine, kStatusLine})
    {
        LocalServer server([kind](int fd, int) {
            ReadRequest(fd);
            if (kind != kStatusLine) SendAll(fd, kind == kManyLines ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 200 OK\r\nX: ");
            const std::string piece = kind == kManyLines ? std::string("X-Again: and again\r\n") : std::string(4096, 'y');
            while (SendAll(fd, piece)) {}  // until the client gives up
        });
        YHTTPStream http;
        http.Open(YString("127.0.0.1"), YString("/"), nullptr, server.Port());
        const YException e = Thrown([&] { http.SendRequest(0); });
        EXPECT_EQ(e.GetCode(), 513) << kind;
        // Where the cut falls decides the message: a piece of a line without its colon, or a
        // header that ends without its empty line.
        const std::string message = MessageOf(e);
        if (kind == kStatusLine)
            EXPECT_EQ(message, "Invalid HTTP reply header line.");
        else if (kind == kOneLine)
            EXPECT_EQ(message, "YHTTPStream reading HTTP reply header.");
        else
            EXPECT_TRUE(message == "YHTTPStream reading HTTP reply header." ||
                        message == "YHTTPStream invalid HTTP reply header line.")
                << message;
    }
}

TEST(YHTTPStream, WriteToAClosedServerThrows)
{
    Watchdog watchdog(kWatchdogSeconds);
    LocalServer server([](int fd, int) {
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    YNamedValueList fields;
    fields.Add(YString("big"), YString::FromCString(std::string(300000, 'z').c_str()));
    YHTTPStream http;
    http.Open(YString("127.0.0.1"), YString("/"), &fields, server.Port());
    while (server.Accepted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const YException e = Thrown([&] { http.SendRequest(0); });
    EXPECT_EQ(e.GetCode(), 512);
}

// Python's own web server as the other end: a file's bytes and size, and its redirection of a
// folder to the folder with a slash (an absolute-path Location).
TEST(YHTTPStream, AgainstPythonHttpServer)
{
    Watchdog watchdog(kWatchdogSeconds);
    TempFolder folder;
    std::mt19937 rng(80);
    const std::string data = RandomBytes(rng, 70001);
    ::mkdir((folder.Path() + "/dir").c_str(), 0755);
    WriteFileBytes(folder.Path() + "/dir/file.bin", data);
    WriteFileBytes(folder.Path() + "/dir/index.html", "<p>index</p>");
    const std::string script = folder.Path() + "/serve.py";
    WriteFileBytes(script,
                   "import http.server, functools, sys\n"
                   "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                   "    def log_message(self, *a): pass\n"
                   "server = http.server.HTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=sys.argv[1]))\n"
                   "print(server.server_address[1], flush=True)\n"
                   "for _ in range(3): server.handle_request()\n");
    FILE* python = popen(("python3 '" + script + "' '" + folder.Path() + "'").c_str(), "r");
    ASSERT_NE(python, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, python), nullptr);
    const uint16_t port = uint16_t(std::atoi(line));
    ASSERT_NE(port, 0);

    {
        YHTTPStream http;
        http.Open(YString("127.0.0.1"), YString("/dir/file.bin"), nullptr, port);
        http.m_Method = YHTTPStream::kGet;
        ASSERT_TRUE(http.SendRequest(0));
        EXPECT_EQ(http.GetSize(), int64_t(data.size()));
        std::string got(data.size() + 10, '\0');
        EXPECT_EQ(http.Read(got.data(), int64_t(got.size())), int64_t(data.size()));
        got.resize(data.size());
        EXPECT_TRUE(got == data);
    }
    {
        YHTTPStream http;
        http.Open(YString("127.0.0.1"), YString("/dir"), nullptr, port);
        http.m_Method = YHTTPStream::kGet;
        ASSERT_TRUE(http.SendRequest(1));
        EXPECT_EQ(http.GetStatus(), 200);
        EXPECT_EQ(Utf8(http.GetHeader(YString("Location"))), "/dir/");  // from the first reply
        EXPECT_EQ(Body(http), "<p>index</p>");
    }
    EXPECT_EQ(pclose(python), 0);
}
}  // namespace http_stream_test
