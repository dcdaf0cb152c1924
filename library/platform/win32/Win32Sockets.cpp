#include "platform/win32/Win32Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace Win32
{
namespace
{
thread_local int t_LastError = 0;

int Fail(int code)
{
    t_LastError = code;
    return SOCKET_ERROR;
}

// The system's error number as WinSock reports it.
int FailWithErrno()
{
    const int e = errno;
    return Fail(e == EAGAIN || e == EWOULDBLOCK || e == EINPROGRESS ? WSAEWOULDBLOCK : e);
}

// Per-thread storage behind the entries that the look-ups return.
struct HostStorage
{
    std::string name;
    std::vector<in_addr> addresses;
    std::vector<char*> addressList;
    char* noAliases[1] = {nullptr};
    HOSTENT entry{};

    const HOSTENT* Publish()
    {
        addressList.clear();
        for (in_addr& a : addresses) addressList.push_back(reinterpret_cast<char*>(&a));
        addressList.push_back(nullptr);
        entry.h_name = name.data();
        entry.h_aliases = noAliases;
        entry.h_addrtype = AF_INET;
        entry.h_length = 4;
        entry.h_addr_list = addressList.data();
        return &entry;
    }
};
thread_local HostStorage t_Host;

struct ProtocolStorage
{
    std::string name;
    char* noAliases[1] = {nullptr};
    PROTOENT entry{};
    char buffer[1024];
};
thread_local ProtocolStorage t_Protocol;

struct KnownProtocol
{
    const char* name;
    int16_t number;
};
// What every system's protocols file holds; used where that file is missing.
constexpr KnownProtocol kKnownProtocols[] = {{"ip", 0}, {"icmp", 1}, {"tcp", 6}, {"udp", 17}};
}  // namespace

int WSAStartup(uint16_t version, WSADATA* data)
{
    if (data)
    {
        data->wVersion = version;
        data->wHighVersion = version;
    }
    return 0;
}

int WSACleanup() { return 0; }

int WSAGetLastError() { return t_LastError; }

const PROTOENT* getprotobyname(const char* name)
{
    ProtocolStorage& s = t_Protocol;
    protoent found;
    protoent* result = nullptr;
    int16_t number = -1;
    if (getprotobyname_r(name, &found, s.buffer, sizeof(s.buffer), &result) == 0 && result)
    {
        number = int16_t(result->p_proto);
    }
    else
    {
        for (const KnownProtocol& k : kKnownProtocols)
            if (strcasecmp(k.name, name) == 0) number = k.number;
    }
    if (number < 0)
    {
        Fail(WSANO_DATA);
        return nullptr;
    }
    s.name = name;
    s.entry.p_name = s.name.c_str();
    s.entry.p_aliases = s.noAliases;
    s.entry.p_proto = number;
    return &s.entry;
}

const HOSTENT* gethostbyname(const char* name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
    {
        Fail(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    HostStorage& s = t_Host;
    s.name = list->ai_canonname ? list->ai_canonname : name;
    s.addresses.clear();
    for (const addrinfo* a = list; a; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addr) s.addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
    freeaddrinfo(list);
    if (s.addresses.empty())
    {
        Fail(WSANO_DATA);
        return nullptr;
    }
    return s.Publish();
}

const HOSTENT* gethostbyaddr(const char* address, int len, int type)
{
    if (len != 4 || type != AF_INET)
    {
        Fail(WSAEAFNOSUPPORT);
        return nullptr;
    }
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    std::memcpy(&socketAddress.sin_addr, address, 4);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress), host, sizeof(host),
                    nullptr, 0, NI_NAMEREQD) != 0)
    {
        Fail(WSANO_DATA);
        return nullptr;
    }
    HostStorage& s = t_Host;
    s.name = host;
    s.addresses.assign(1, socketAddress.sin_addr);
    return s.Publish();
}

int gethostname(char* name, int length)
{
    if (length <= 0 || ::gethostname(name, size_t(length)) != 0) return FailWithErrno();
    name[length - 1] = 0;  // a name that filled the buffer is cut, never left unterminated
    return 0;
}

uint32_t inet_addr(const char* text) { return ::inet_addr(text); }

SOCKET socket(int family, int type, int protocol)
{
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0)
    {
        FailWithErrno();
        return INVALID_SOCKET;
    }
    return s;
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    if (::connect(s, address, socklen_t(length)) == 0) return 0;
    if (errno != EINTR) return FailWithErrno();
    // An interrupted connect goes on in the background: wait for its outcome.
    pollfd p{s, POLLOUT, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return FailWithErrno();
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return FailWithErrno();
    return error == 0 ? 0 : Fail(error);
}

int send(SOCKET s, const char* data, int length, int flags)
{
    for (;;)
    {
        const ssize_t sent = ::send(s, data, size_t(length), flags | MSG_NOSIGNAL);
        if (sent >= 0) return int(sent);
        if (errno != EINTR) return FailWithErrno();
    }
}

int recv(SOCKET s, char* buffer, int length, int flags)
{
    for (;;)
    {
        const ssize_t got = ::recv(s, buffer, size_t(length), flags);
        if (got >= 0) return int(got);
        if (errno != EINTR) return FailWithErrno();
    }
}

int closesocket(SOCKET s) { return ::close(s) == 0 ? 0 : FailWithErrno(); }

int ioctlsocket(SOCKET s, unsigned long command, uint32_t* argument)
{
    if (command != FIONBIO || !argument) return Fail(EINVAL);
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0) return FailWithErrno();
    const int wanted = *argument ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (wanted != flags && ::fcntl(s, F_SETFL, wanted) != 0) return FailWithErrno();
    return 0;
}
}  // namespace Win32
