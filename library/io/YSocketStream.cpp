#include "io/YSocketStream.h"

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YUtf8.h"

#include <cstring>

namespace
{
// The most one send or recv call is asked to move; the platform counts in int.
constexpr int64_t kMaxPiece = 1 << 30;

[[noreturn]] void ThrowNetwork(const char* message)
{
    throw YException(YString::FromCString(message), YException::kNetwork);
}
}  // namespace

// ---- YHostAddress ----

YString YHostAddress::AddressToText(uint32_t address)
{
    uint8_t octets[4];
    std::memcpy(octets, &address, 4);
    return YFormat(YString("{0}.{1}.{2}.{3}"))
        .AddInteger(octets[0])
        .AddInteger(octets[1])
        .AddInteger(octets[2])
        .AddInteger(octets[3])
        .GetText();
}

bool YHostAddress::ParseNumeric(uint32_t& address, const YString& host)
{
    const YBuffer bytes = host.ToNarrowBytes(true);
    address = Win32::inet_addr(reinterpret_cast<const char*>(bytes.GetData()));
    return address == INADDR_NONE;
}

void YHostAddress::SetLocalName()
{
    char name[256];
    if (Win32::gethostname(name, sizeof(name)) != 0) ThrowNetwork("Could not resolve host network name.");
    m_Name = YString::FromCString(name);
}

void YHostAddress::ResolveName(const YString& name)
{
    const YBuffer utf8 = ToUtf8(name, true);
    const Win32::HOSTENT* entry = Win32::gethostbyname(reinterpret_cast<const char*>(utf8.GetData()));
    if (!entry || !entry->h_addr_list[0])
        throw YException(YFormat(YString("Could not resolve network name \"{0}\".")).AddString(name), YException::kNetwork);
    std::memcpy(&m_Address, entry->h_addr_list[0], 4);
    m_Name = YString::FromCString(entry->h_name);
    m_Resolved = 1;
}

void YHostAddress::ResolveAddress(uint32_t address, int32_t family)
{
    m_Address = address;
    m_Resolved = 1;
    const Win32::HOSTENT* entry = Win32::gethostbyaddr(reinterpret_cast<const char*>(&address), 4, family);
    m_Name = entry ? YString::FromCString(entry->h_name) : YString();
}

// ---- YSocketStream ----

YSocketStream::~YSocketStream()
{
    if (m_Socket != Win32::INVALID_SOCKET) Win32::closesocket(m_Socket);
    m_Socket = Win32::INVALID_SOCKET;
}

void YSocketStream::Create()
{
    if (m_Socket != Win32::INVALID_SOCKET)
    {
        Win32::closesocket(m_Socket);
        m_Socket = Win32::INVALID_SOCKET;
    }
    const Win32::PROTOENT* protocol = Win32::getprotobyname("tcp");
    if (!protocol) ThrowNetwork("Could not retrieve TCP protocol info.");
    m_Protocol = protocol->p_proto;
    m_Socket = Win32::socket(AF_INET, SOCK_STREAM, m_Protocol);
    if (m_Socket == Win32::INVALID_SOCKET) ThrowNetwork("Could not create TCP socket.");
    m_LocalHost.SetLocalName();
}

void YSocketStream::CheckOpen()
{
    if (m_Socket == Win32::INVALID_SOCKET) ThrowNetwork("The network socket stream has not been initialized.");
}

void YSocketStream::Write(const void* data, int64_t n)
{
    if (m_Socket == Win32::INVALID_SOCKET) ThrowNetwork("Could not write to socket stream.");
    const char* p = static_cast<const char*>(data);
    int64_t sent = 0;
    while (sent < n)
    {
        const int64_t piece = n - sent < kMaxPiece ? n - sent : kMaxPiece;
        const int r = Win32::send(m_Socket, p + sent, int(piece), 0);
        if (r > 0)
        {
            sent += r;
            continue;
        }
        if (r == Win32::SOCKET_ERROR && Win32::WSAGetLastError() == Win32::WSAEWOULDBLOCK) break;
        m_Disconnected = 1;
        if (sent == 0) ThrowNetwork("All data were not sent before target disconnected.");
        break;
    }
    if (sent < n) ThrowNetwork("Not all data have been sent.");
}

int64_t YSocketStream::Read(void* buffer, int64_t n)
{
    CheckOpen();
    if (n <= 0) return 0;
    char* p = static_cast<char*>(buffer);
    int64_t got = 0;
    while (got < n)
    {
        const int64_t piece = n - got < kMaxPiece ? n - got : kMaxPiece;
        const int r = Win32::recv(m_Socket, p + got, int(piece), 0);
        if (r > 0)
        {
            got += r;
            continue;
        }
        if (r == Win32::SOCKET_ERROR && Win32::WSAGetLastError() == Win32::WSAEWOULDBLOCK) return got;
        m_Disconnected = 1;
        return got > 0 ? got : -1;
    }
    return n;
}

// ---- YTCPClientStream ----

YTCPClientStream::~YTCPClientStream() = default;

void YTCPClientStream::Connect(uint16_t port)
{
    if (port != 0) m_Port = port;
    std::memset(&m_SocketAddress, 0, sizeof(m_SocketAddress));
    m_SocketAddress.sin_family = AF_INET;
    m_SocketAddress.sin_port = htons(m_Port);
    m_SocketAddress.sin_addr.s_addr = m_RemoteHost.m_Address;
    const int result =
        Win32::connect(m_Socket, reinterpret_cast<const sockaddr*>(&m_SocketAddress), int(sizeof(m_SocketAddress)));
    if (result != 0)
        throw YException(YFormat(YString("Could not connect to a TCP server (host {0}, port {1}, code {2})."))
                             .AddString(YHostAddress::AddressToText(m_RemoteHost.m_Address))
                             .AddInteger(m_Port)
                             .AddInteger(result),
                         YException::kNetwork);
    m_Disconnected = 0;
}
