// WinSock services on BSD sockets: host names, protocol entries, blocking TCP sockets, with
// WinSock's names and results.
//
// Differences that the platform brings and the callers need not know: a socket is a file
// descriptor; every send carries MSG_NOSIGNAL, so a peer that has gone away gives an error and
// never SIGPIPE; calls interrupted by a signal are resumed; a would-block error reads as
// WSAEWOULDBLOCK. Socket start-up needs nothing here.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace Win32
{
using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSANO_DATA = 11004;

struct WSADATA
{
    uint16_t wVersion;
    uint16_t wHighVersion;
};
// Nothing to start: fills the version asked for and succeeds.
int WSAStartup(uint16_t version, WSADATA* data);
int WSACleanup();
// The calling thread's last socket error: WSAEWOULDBLOCK for a call that would block, the
// WSA codes above for the resolver, otherwise the system's error number.
int WSAGetLastError();

struct PROTOENT
{
    const char* p_name;
    char** p_aliases;
    int16_t p_proto;
};
// The protocol entry of a name ("tcp", "udp", ...); the well-known entries are answered also
// where the system has no protocols file. The result belongs to the calling thread and lives
// until its next call.
const PROTOENT* getprotobyname(const char* name);

struct HOSTENT
{
    char* h_name;
    char** h_aliases;
    int16_t h_addrtype;
    int16_t h_length;
    char** h_addr_list;   // IPv4 addresses in network byte order, null-terminated list
};
// The IPv4 addresses and official name of a host name or dotted address; null when there are
// none. The result belongs to the calling thread and lives until its next call.
const HOSTENT* gethostbyname(const char* name);
// The name of an address: len 4 and type AF_INET only, else null (WSAEAFNOSUPPORT).
const HOSTENT* gethostbyaddr(const char* address, int len, int type);
int gethostname(char* name, int length);
// A dotted IPv4 address in network byte order, INADDR_NONE when the text is not one.
uint32_t inet_addr(const char* text);

SOCKET socket(int family, int type, int protocol);
int connect(SOCKET s, const sockaddr* address, int length);
// Bytes sent, or SOCKET_ERROR.
int send(SOCKET s, const char* data, int length, int flags);
// Bytes received, 0 when the peer closed the connection, or SOCKET_ERROR.
int recv(SOCKET s, char* buffer, int length, int flags);
int closesocket(SOCKET s);
// FIONBIO: *argument non-zero makes the socket non-blocking, zero blocking.
int ioctlsocket(SOCKET s, unsigned long command, uint32_t* argument);
}  // namespace Win32
