// TCP client streams over blocking sockets, and the host-address record they connect to.
//
// YSocketStream reads and writes a socket; YTCPClientStream knows a remote host and port and
// connects. There are no time-outs of the framework's own: connect, send and receive wait as long
// as the platform lets them. One thread uses a stream at a time.
#pragma once

#include "core/YString.h"
#include "core/YStream.h"
#include "platform/win32/Win32Sockets.h"

#include <cstdint>

// A host name and its IPv4 address.
class YHostAddress
{
public:
    // The address (network byte order) in dotted decimal, first octet first.
    static YString AddressToText(uint32_t address);
    // Stores what inet_addr makes of the host text in address; true when the text is not a
    // numeric IPv4 address (also for 255.255.255.255, which inet_addr cannot tell from a failure).
    static bool ParseNumeric(uint32_t& address, const YString& host);

    // The local computer's host name; throws "Could not resolve host network name." (512).
    void SetLocalName();
    // Looks the name up: the first address and the official name; throws
    // "Could not resolve network name "{0}"." (512).
    void ResolveName(const YString& name);
    // Stores the address and looks its name up; the name is empty when the look-up fails.
    void ResolveAddress(uint32_t address, int32_t family);

    int32_t m_Resolved = 0;
    YString m_Name;
    uint32_t m_Address = 0;   // network byte order
};

class YSocketStream : public YStream
{
public:
    YSocketStream() = default;
    // Closes the socket.
    ~YSocketStream() override;

    // Closes a socket that is still open, then opens a new TCP socket and sets the local name.
    void Create();
    // Throws "The network socket stream has not been initialized." (512) without a socket.
    void CheckOpen();

    // Sends all n bytes or throws (512); sets the disconnected flag when the connection broke.
    void Write(const void* data, int64_t n) override;
    // Waits until n bytes have arrived or the peer closes: n, the shorter count of the last
    // piece, or -1 when the connection had ended before any byte of this call arrived.
    int64_t Read(void* buffer, int64_t n) override;
    bool IsOpen() override { return true; }

    bool IsDisconnected() const { return m_Disconnected != 0; }

    YHostAddress m_LocalHost;   // only its name is filled
    Win32::SOCKET m_Socket = Win32::INVALID_SOCKET;
    int32_t m_Protocol = 0;     // the protocol number of "tcp"
    // Set when the peer closed or a transfer failed, cleared by a successful connect. A new
    // stream has it set.
    int32_t m_Disconnected = 1;
};

class YTCPClientStream : public YSocketStream
{
public:
    YTCPClientStream() = default;
    ~YTCPClientStream() override;

    // Connects the socket to the remote host's address; a non-zero port replaces the stored one.
    // Throws "Could not connect to a TCP server (host {0}, port {1}, code {2})." (512).
    void Connect(uint16_t port);

    YHostAddress m_RemoteHost;
    uint16_t m_Port = 0;
    sockaddr_in m_SocketAddress{};
};
