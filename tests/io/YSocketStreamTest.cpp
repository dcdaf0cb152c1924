#include "io/YSocketStream.h"

#include "LocalServer.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <string>
#include <thread>

namespace socket_stream_test
{
namespace
{
constexpr int kWatchdogSeconds = 30;

uint32_t Address(const char* dotted) { return ::inet_addr(dotted); }

// A stream connected to 127.0.0.1 at the port.
void ConnectLocal(YTCPClientStream& stream, uint16_t port)
{
    stream.Create();
    stream.m_RemoteHost.ResolveAddress(Address("127.0.0.1"), AF_INET);
    stream.Connect(port);
}
}  // namespace

TEST(YHostAddress, AddressTexts)
{
    EXPECT_EQ(Utf8(YHostAddress::AddressToText(Address("192.168.0.1"))), "192.168.0.1");
    EXPECT_EQ(Utf8(YHostAddress::AddressToText(Address("10.200.3.255"))), "10.200.3.255");
    EXPECT_EQ(Utf8(YHostAddress::AddressToText(0)), "0.0.0.0");

    uint32_t a = 0;
    EXPECT_FALSE(YHostAddress::ParseNumeric(a, YString("10.0.0.1")));
    EXPECT_EQ(a, Address("10.0.0.1"));
    EXPECT_TRUE(YHostAddress::ParseNumeric(a, YString("www.example.com")));
    EXPECT_TRUE(YHostAddress::ParseNumeric(a, YString("255.255.255.255")));
    EXPECT_TRUE(YHostAddress::ParseNumeric(a, YString("")));
}

TEST(YHostAddress, Resolving)
{
    YHostAddress local;
    local.ResolveName(YString("localhost"));
    EXPECT_EQ(local.m_Resolved, 1);
    EXPECT_EQ(Utf8(YHostAddress::AddressToText(local.m_Address)), "127.0.0.1");
    EXPECT_FALSE(local.m_Name.IsEmpty());

    // An empty name is refused by the resolver itself, without asking any server.
    YHostAddress none;
    const YException e = Thrown([&] { none.ResolveName(YString("")); });
    EXPECT_EQ(MessageOf(e), "Could not resolve network name \"\".");
    EXPECT_EQ(e.GetCode(), 512);
    EXPECT_EQ(none.m_Resolved, 0);

    // A failed reverse look-up is no failure: the address stays, the name is empty.
    YHostAddress reverse;
    reverse.m_Name = YString("old");
    reverse.ResolveAddress(Address("127.0.0.1"), 0);
    EXPECT_EQ(reverse.m_Resolved, 1);
    EXPECT_EQ(reverse.m_Address, Address("127.0.0.1"));
    EXPECT_TRUE(reverse.m_Name.IsEmpty());

    YHostAddress self;
    self.SetLocalName();
    char name[256] = {};
    ::gethostname(name, sizeof name);
    EXPECT_EQ(Utf8(self.m_Name), name);
}

TEST(YSocketStream, NoSocket)
{
    YTCPClientStream s;
    EXPECT_TRUE(s.IsDisconnected());
    char buffer[8];
    const YException r = Thrown([&] { s.Read(buffer, 8); });
    EXPECT_EQ(MessageOf(r), "The network socket stream has not been initialized.");
    EXPECT_EQ(r.GetCode(), 512);
    const YException w = Thrown([&] { s.Write("x", 1); });
    EXPECT_EQ(MessageOf(w), "Could not write to socket stream.");
    EXPECT_EQ(w.GetCode(), 512);
    EXPECT_TRUE(s.IsOpen());
    EXPECT_EQ(Thrown([&] { s.GetSize(); }).GetCode(), YException::kNotImplemented);
    EXPECT_EQ(Thrown([&] { s.GetPosition(); }).GetCode(), YException::kNotImplemented);
}

TEST(YSocketStream, ConnectFailure)
{
    Watchdog watchdog(kWatchdogSeconds);
    const uint16_t port = UnusedPort();
    YTCPClientStream s;
    s.Create();
    s.m_RemoteHost.ResolveAddress(Address("127.0.0.1"), AF_INET);
    const YException e = Thrown([&] { s.Connect(port); });
    EXPECT_EQ(MessageOf(e), "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port) +
                                ", code -1).");
    EXPECT_EQ(e.GetCode(), 512);
    EXPECT_TRUE(s.IsDisconnected());
}

TEST(YSocketStream, ReadsWhatThePeerSentThenTheEnd)
{
    Watchdog watchdog(kWatchdogSeconds);
    std::string request;
    LocalServer server([&](int fd, int) {
        request = ReadExactly(fd, 5);
        SendAll(fd, std::string(30, 'r'));
    });
    YTCPClientStream s;
    s.m_Port = server.Port();
    s.Create();
    s.m_RemoteHost.ResolveAddress(Address("127.0.0.1"), AF_INET);
    s.Connect(0);  // the stored port
    EXPECT_EQ(s.m_Port, server.Port());
    EXPECT_FALSE(s.IsDisconnected());
    s.Write("hello", 5);

    char buffer[100];
    EXPECT_EQ(s.Read(buffer, 100), 30);
    EXPECT_EQ(std::string(buffer, 30), std::string(30, 'r'));
    EXPECT_TRUE(s.IsDisconnected());
    EXPECT_EQ(s.Read(buffer, 100), -1);
    EXPECT_EQ(s.Read(buffer, 0), 0);
    EXPECT_EQ(request, "hello");
}

TEST(YSocketStream, LargeTransfersBothWays)
{
    Watchdog watchdog(kWatchdogSeconds);
    std::string data(3 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + (i >> 11));
    LocalServer server([&](int fd, int) {
        const std::string got = ReadExactly(fd, data.size());
        SendAll(fd, got);
    });
    YTCPClientStream s;
    ConnectLocal(s, server.Port());
    s.Write(data.data(), int64_t(data.size()));
    std::string back(data.size(), '\0');
    EXPECT_EQ(s.Read(back.data(), int64_t(back.size())), int64_t(back.size()));
    EXPECT_TRUE(back == data);
}

TEST(YSocketStream, CreateClosesTheOldSocket)
{
    Watchdog watchdog(kWatchdogSeconds);
    std::atomic<int> outcome{0};  // 1: the connection ended without data
    LocalServer server([&](int fd, int) { outcome = ReadToEnd(fd).empty() ? 1 : 2; });
    YTCPClientStream s;
    ConnectLocal(s, server.Port());
    s.Create();  // the server's recv must now see the end of the connection
    while (outcome == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(outcome, 1);
    EXPECT_NE(s.m_Socket, Win32::INVALID_SOCKET);
}

// The peer resets the connection: the first write has nothing sent and says so.
TEST(YSocketStream, WriteAfterTheTargetDisconnected)
{
    Watchdog watchdog(kWatchdogSeconds);
    LocalServer server([&](int fd, int) {
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    YTCPClientStream s;
    ConnectLocal(s, server.Port());
    char c;
    EXPECT_EQ(s.Read(&c, 1), -1);  // the reset arrives
    s.m_Disconnected = 0;
    const YException e = Thrown([&] { s.Write("data", 4); });
    EXPECT_EQ(MessageOf(e), "All data were not sent before target disconnected.");
    EXPECT_EQ(e.GetCode(), 512);
    EXPECT_TRUE(s.IsDisconnected());
}

// A peer that closes normally: writes go on until the system reports the broken connection,
// which must be a YException and never a signal that ends the process.
TEST(YSocketStream, WritesToAClosedPeerThrowAndTheProcessSurvives)
{
    Watchdog watchdog(kWatchdogSeconds);
    LocalServer server([&](int, int) {});
    YTCPClientStream s;
    ConnectLocal(s, server.Port());
    char c;
    EXPECT_EQ(s.Read(&c, 1), -1);  // the peer's end of data
    const std::string block(65536, 'w');
    bool thrown = false;
    for (int i = 0; i < 1000 && !thrown; ++i)
    {
        try
        {
            s.Write(block.data(), int64_t(block.size()));
        }
        catch (const YException& e)
        {
            thrown = true;
            EXPECT_EQ(e.GetCode(), 512);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(s.IsDisconnected());
}
}  // namespace socket_stream_test
