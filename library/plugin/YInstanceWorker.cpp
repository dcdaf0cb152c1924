#include "plugin/YInstanceWorker.h"

#include <thread>

namespace
{
// The stop request wakes the worker like a request; the handler never sees it.
constexpr uint32_t kStopBit = 0x80000000u;
}  // namespace

YInstanceWorker::YInstanceWorker(Handler handler) : m_Handler(std::move(handler))
{
    m_Thread.SetCallable([this] { return Loop(); });
    m_Thread.Start();
}

YInstanceWorker::~YInstanceWorker()
{
    m_Stop.store(true, std::memory_order_release);
    m_Requested.fetch_or(kStopBit, std::memory_order_acq_rel);
    m_Requested.notify_one();
    m_Thread.Terminate();
}

void YInstanceWorker::Request(uint32_t bits)
{
    bits &= ~kStopBit;
    if (bits == 0) return;
    const uint32_t before = m_Requested.fetch_or(bits, std::memory_order_acq_rel);
    if (before == 0) m_Requested.notify_one();
}

bool YInstanceWorker::IsBusy() const
{
    // The worker marks itself running before it takes the bits, so that work is never between
    // the two words unseen.
    return (m_Requested.load() & ~kStopBit) != 0 || m_Running.load();
}

void YInstanceWorker::WaitUntilIdle() const
{
    while (IsBusy()) std::this_thread::yield();
}

int32_t YInstanceWorker::Loop()
{
    for (;;)
    {
        // Looked at before sleeping as well: a handler's run may have taken the stop bit along
        // with the work bits.
        if (m_Stop.load(std::memory_order_acquire)) return 0;
        m_Requested.wait(0, std::memory_order_acquire);
        if (m_Stop.load(std::memory_order_acquire)) return 0;
        m_Running.store(true);
        const uint32_t bits = m_Requested.exchange(0) & ~kStopBit;
        if (bits != 0 && m_Handler) m_Handler(bits);
        m_Running.store(false);
    }
}
