// Network test fixtures: a TCP server on 127.0.0.1 run by a thread of the test, and a watchdog
// that ends a test process which hangs on the network. Tests never reach beyond this machine.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Ends the process with a message when it is still alive `seconds` after construction: a network
// test that waits for ever fails quickly instead of holding the test run.
class Watchdog
{
public:
    explicit Watchdog(int seconds) : m_Thread([this, seconds] { Watch(seconds); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

private:
    void Watch(int seconds)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Done; }))
        {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "Watchdog: %s.%s still running after %d s\n", test ? test->test_suite_name() : "?",
                         test ? test->name() : "?", seconds);
            std::fflush(stderr);
            _exit(3);
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Done = false;
    std::thread m_Thread;
};

// Sends all bytes; false when the peer has gone.
inline bool SendAll(int fd, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

// Reads until `end` has arrived (included in the result) or the peer closes.
inline std::string ReadUntil(int fd, const std::string& end)
{
    std::string got;
    char c;
    while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0)
    {
        if (::recv(fd, &c, 1, 0) != 1) break;
        got += c;
    }
    return got;
}

inline std::string ReadExactly(int fd, size_t n)
{
    std::string got(n, '\0');
    size_t at = 0;
    while (at < n)
    {
        const ssize_t r = ::recv(fd, got.data() + at, n - at, 0);
        if (r <= 0) break;
        at += size_t(r);
    }
    got.resize(at);
    return got;
}

// Everything until the peer closes.
inline std::string ReadToEnd(int fd)
{
    std::string got;
    char buffer[4096];
    for (;;)
    {
        const ssize_t r = ::recv(fd, buffer, sizeof buffer, 0);
        if (r <= 0) break;
        got.append(buffer, size_t(r));
    }
    return got;
}

// A listening socket on 127.0.0.1 with a port of the system's choice. A thread accepts up to
// `connections` connections one after the other and runs the handler on each; the connection
// is closed when the handler returns, and the listening socket after the last one. The
// destructor waits for the thread.
class LocalServer
{
public:
    using Handler = std::function<void(int fd, int index)>;

    explicit LocalServer(Handler handler, int connections = 1) : m_Handler(std::move(handler))
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        int on = 1;
        ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_Listener, 8) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        socklen_t size = sizeof a;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&a), &size);
        m_Port = ntohs(a.sin_port);
        m_Thread = std::thread([this, connections] { Serve(connections); });
    }
    ~LocalServer()
    {
        m_Stop = true;
        m_Thread.join();
    }

    uint16_t Port() const { return m_Port; }
    int Accepted() const { return m_Accepted; }

private:
    void Serve(int connections)
    {
        for (int i = 0; i < connections && !m_Stop; ++i)
        {
            pollfd p{m_Listener, POLLIN, 0};
            while (!m_Stop && ::poll(&p, 1, 50) <= 0) {}
            if (m_Stop) break;
            const int fd = ::accept(m_Listener, nullptr, nullptr);
            if (fd < 0) break;
            ++m_Accepted;
            m_Handler(fd, i);
            // After the last connection nobody listens any more, before the client sees this
            // one end: a client that comes again is refused instead of waiting for ever.
            if (i + 1 == connections) CloseListener();
            ::close(fd);
        }
        CloseListener();
    }
    void CloseListener()
    {
        if (m_Listener >= 0) ::close(m_Listener);
        m_Listener = -1;
    }

    Handler m_Handler;
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Accepted{0};
    std::thread m_Thread;
};

// A port on 127.0.0.1 where nobody listens (bound once, then let go).
inline uint16_t UnusedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}
