#include "platform/win32/Win32Process.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Path.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace Win32
{
namespace
{
constexpr DWORD kStillActive = 259;

// Children whose handles were closed while they ran: collected without waiting at each start.
struct Orphans
{
    std::mutex mutex;
    std::vector<pid_t> pids;
};

Orphans& TheOrphans()
{
    static Orphans* orphans = new Orphans();  // children may outlive static destruction
    return *orphans;
}

void CollectOrphans()
{
    Orphans& orphans = TheOrphans();
    std::lock_guard<std::mutex> lock(orphans.mutex);
    std::vector<pid_t> running;
    for (pid_t pid : orphans.pids)
    {
        int status = 0;
        // 0: still running; the pid or ECHILD (somebody else collected it): done with it.
        if (::waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
    }
    orphans.pids.swap(running);
}

class ProcessObject : public KernelObject
{
public:
    explicit ProcessObject(pid_t pid) : m_Pid(pid) {}
    ~ProcessObject() override
    {
        if (m_Ended) return;
        Orphans& orphans = TheOrphans();
        std::lock_guard<std::mutex> lock(orphans.mutex);
        orphans.pids.push_back(m_Pid);
    }

    DWORD Wait(DWORD milliseconds) override
    {
        if (m_Ended) return WAIT_OBJECT_0;
        if (milliseconds == INFINITE)
        {
            for (;;)
            {
                int status = 0;
                const pid_t got = ::waitpid(m_Pid, &status, 0);
                if (got == m_Pid) return Ended(status);
                if (got < 0 && errno == EINTR) continue;
                return Lost();
            }
        }
        // Bounded waits poll: a child's end cannot be waited for with a time limit directly.
        struct timespec start;
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;)
        {
            int status = 0;
            const pid_t got = ::waitpid(m_Pid, &status, WNOHANG);
            if (got == m_Pid) return Ended(status);
            if (got < 0 && errno != EINTR) return Lost();
            struct timespec now;
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const int64_t elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (elapsed >= int64_t(milliseconds)) return WAIT_TIMEOUT;
            struct timespec pause = {0, 2000000};
            ::nanosleep(&pause, nullptr);
        }
    }

    pid_t m_Pid;
    bool m_Ended = false;
    DWORD m_ExitCode = kStillActive;

private:
    DWORD Ended(int status)
    {
        m_Ended = true;
        if (WIFEXITED(status))
            m_ExitCode = DWORD(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            m_ExitCode = DWORD(128 + WTERMSIG(status));
        return WAIT_OBJECT_0;
    }
    // Somebody else collected the child (a host that reaps every child): it has ended, with an
    // exit code nobody can know any more.
    DWORD Lost()
    {
        m_Ended = true;
        m_ExitCode = 0xFFFFFFFFu;
        return WAIT_OBJECT_0;
    }
};

struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};
}  // namespace

HANDLE SpawnProcessW(const char16_t* program, const char16_t* const* arguments, const char16_t* workingFolder)
{
    CollectOrphans();
    const std::string path = PathToBytes(program);
    if (path.empty())
    {
        SetLastError(ENOENT);
        return nullptr;
    }
    std::vector<std::string> texts;
    if (arguments != nullptr)
        for (const char16_t* const* a = arguments; *a != nullptr; ++a) texts.push_back(PathToBytes(*a));
    if (texts.empty()) texts.push_back(path);
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    const std::string folder = workingFolder != nullptr ? PathToBytes(workingFolder) : std::string();
    int error = 0;
    if (!folder.empty()) error = posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0) error = posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&setup.attributes, &all);
    if (error == 0) error = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (error == 0) error = posix_spawnp(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0)
    {
        SetLastError(uint32_t(error));
        return nullptr;
    }
    return new ProcessObject(pid);
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    ProcessObject* object = dynamic_cast<ProcessObject*>(process);
    if (object == nullptr || exitCode == nullptr)
    {
        SetLastError(EBADF);
        return 0;
    }
    if (!object->m_Ended) object->Wait(0);
    *exitCode = object->m_ExitCode;
    return 1;
}

DWORD GetProcessId(HANDLE process)
{
    ProcessObject* object = dynamic_cast<ProcessObject*>(process);
    return object != nullptr ? DWORD(object->m_Pid) : 0;
}
}  // namespace Win32
