// An X server for the tests that need one: the first call starts a private Xvfb (1280 x 1024,
// 24 bits, 96 DPI, no TCP) for the whole test process and points DISPLAY at it; the server
// stops when the process ends. Without Xvfb an existing DISPLAY is used. When neither is there
// the call returns false with the reason, and the test skips.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace XvfbServer
{
inline pid_t& ServerPid()
{
    static pid_t pid = 0;
    return pid;
}

inline void StopServer()
{
    if (ServerPid() > 0)
    {
        kill(ServerPid(), SIGTERM);
        waitpid(ServerPid(), nullptr, 0);
        ServerPid() = 0;
    }
}

inline bool CanConnect()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

inline std::string FindXvfb()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

inline bool Ensure(std::string* why)
{
    static int state = 0;  // 0 not tried, 1 running, -1 failed
    static std::string reason;
    if (state == 0)
    {
        state = -1;
        const std::string xvfb = FindXvfb();
        if (xvfb.empty())
        {
            if (std::getenv("DISPLAY") && CanConnect())
                state = 1;
            else
                reason = "no X server: Xvfb is not installed (scripts/install-deps) and DISPLAY names no server";
        }
        else
        {
            int fds[2];
            if (pipe(fds) != 0)
            {
                reason = "no pipe for Xvfb";
            }
            else
            {
                const pid_t pid = fork();
                if (pid == 0)
                {
                    close(fds[0]);
                    const int null = open("/dev/null", O_RDWR);
                    dup2(null, 0);
                    dup2(null, 1);
                    dup2(null, 2);
                    const std::string fd = std::to_string(fds[1]);
                    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi", "96",
                          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
                    _exit(127);
                }
                close(fds[1]);
                std::string number;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (std::chrono::steady_clock::now() < end)
                {
                    pollfd p{fds[0], POLLIN, 0};
                    if (poll(&p, 1, 100) <= 0) continue;
                    char c;
                    if (read(fds[0], &c, 1) != 1) break;
                    if (c == '\n') break;
                    number += c;
                }
                close(fds[0]);
                if (pid > 0 && !number.empty())
                {
                    ServerPid() = pid;
                    std::atexit(&StopServer);
                    setenv("DISPLAY", (":" + number).c_str(), 1);
                    state = CanConnect() ? 1 : -1;
                    if (state < 0) reason = "Xvfb started but refused the connection";
                }
                else
                {
                    if (pid > 0)
                    {
                        kill(pid, SIGTERM);
                        waitpid(pid, nullptr, 0);
                    }
                    reason = "Xvfb did not start";
                }
            }
        }
    }
    if (why) *why = reason;
    return state == 1;
}
}  // namespace XvfbServer
