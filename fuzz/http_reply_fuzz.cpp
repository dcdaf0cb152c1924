// libFuzzer target: an HTTP reply from a hostile server. The input is played to a YHTTPStream
// through a local socket pair (no network): the stream sends its GET, reads the status line and
// header and then the body to the end. Every input must end in a YException or a reply whose
// headers, size and redirection target can be read. Redirections are not followed (that would
// connect elsewhere); the Location is only parsed as following it would.
#include "core/YException.h"
#include "io/YFile.h"
#include "io/YHTTPStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Larger replies could not wait in the socket's buffer before the stream reads them.
constexpr size_t kMaxReply = 64 * 1024;

void ReadReply(YHTTPStream& http)
{
    http.m_Method = YHTTPStream::kGet;
    http.m_Host = YString("fuzz.invalid");
    http.m_Path = YString("/index");
    http.SendRequest(0);
    (void)http.GetSize();
    for (const char* name : {"Content-Length", "Location", "Content-Type"})
    {
        try
        {
            const YString value = http.GetHeader(YString::FromCString(name));
            if (name[0] == 'L')
            {
                YString host, path;
                uint16_t port = 0;
                ParseURL(value, host, path, port);
                YFile::ResolveRelativePath(http.m_Path, value);
            }
        }
        catch (const YException&)
        {
        }
    }
    char body[1000];
    while (http.Read(body, sizeof body) == int64_t(sizeof body))
    {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxReply) return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
    // The whole reply waits in the pair before the client reads; the server side then closes
    // its sending direction, as a server that has answered does.
    size_t at = 0;
    while (at < size)
    {
        const ssize_t n = ::send(fds[1], data + at, size - at, MSG_NOSIGNAL);
        if (n <= 0) std::abort();
        at += size_t(n);
    }
    ::shutdown(fds[1], SHUT_WR);
    {
        YHTTPStream http;
        http.m_Socket = fds[0];  // the stream closes it
        http.m_Disconnected = 0;
        try
        {
            ReadReply(http);
        }
        catch (const YException&)
        {
        }
    }
    ::close(fds[1]);
    return 0;
}
