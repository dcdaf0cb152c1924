#include "runtime/YFrameworkGlobals.h"

#include "core/YBuffer.h"
#include "runtime/YGlobalResourceLibrary.h"
#include "core/YRecordPool.h"
#include "core/YScratchPool.h"
#include "io/YTextCodec.h"

#include <new>

namespace
{
// The registered built-in data: plain constants, set by static initialisers in any order.
struct BuiltInBlock
{
    const void* data;
    int32_t size;
};
BuiltInBlock g_BuiltInLibrary = {nullptr, 0};
BuiltInBlock g_BuiltInBlock = {nullptr, 0};
const char* const* g_ResourceTexts = nullptr;

// Built at load, so that the globals exist before any module and every static initialiser
// that registers built-in data finds them as it expects.
[[maybe_unused]] const bool s_Built = (YFrameworkGlobals::Get(), true);

// The chain of names whose texts are being expanded, innermost first.
struct Expansion
{
    const YString* name;
    const Expansion* outer;
};

YString Expand(const YTextMap& map, const YString& name, const Expansion* outer)
{
    for (const Expansion* e = outer; e; e = e->outer)
        if (e->name->CompareNoCase(name) == 0) return YString();
    const YString* found = map.Find(name);
    if (!found) return YString();

    YString text(*found);
    const Expansion self{&name, outer};
    int32_t position = 0;
    for (;;)
    {
        const int32_t open = text.FindNoCase(YString("{{{"), position);
        if (open < 0) break;
        const int32_t close = text.FindNoCase(YString("}}}"), open + 3);
        if (close < 0) break;
        const YString inner = text.Mid(open + 3, close - open - 3);
        text.Replace(open, close + 3 - open, Expand(map, inner, &self));
        // The replacement is searched again: a "{{{" left open in it may close further on.
        position = open;
    }
    return text;
}
}  // namespace

YFrameworkGlobals& YFrameworkGlobals::Get()
{
    static YFrameworkGlobals globals;
    return globals;
}

void YFrameworkGlobals::RegisterBuiltInResourceLibrary(const void* data, int32_t size)
{
    g_BuiltInLibrary = {data, data ? size : 0};
}

void YFrameworkGlobals::RegisterBuiltInBlock(const void* data, int32_t size) { g_BuiltInBlock = {data, data ? size : 0}; }

void YFrameworkGlobals::RegisterResourceTexts(const char* const* pairs) { g_ResourceTexts = pairs; }

YFrameworkGlobals::YFrameworkGlobals()
    : m_GlobalEventLock(YGlobalLock::GetSection()), m_NodePool(YNodePool::Global()), m_BufferPool(YBufferPool::Global())
{
    // The services that a module's destructor and Shutdown call must outlive this object, also
    // when modules are deleted during the process's static clean-up: whatever is built on first
    // use is built now, before this object is complete, and so destroyed after it.
    YScratchPool::GetFreeCount(0);
    YScratchPool::GetFreeCount(-1);
    YTextCodec::ClearNameMap();
    YTextCodec::ReleaseReverseMaps();
}

YFrameworkGlobals::~YFrameworkGlobals()
{
    Shutdown();
    delete m_ResourceLibrary;
    m_ResourceLibrary = nullptr;
}

void YFrameworkGlobals::Start()
{
    if (IsStarted()) return;
    try
    {
        if (g_BuiltInLibrary.size > 0 && m_ResourceLibrary)
            m_ResourceLibrary->LoadFromMemory(g_BuiltInLibrary.data, g_BuiltInLibrary.size);
        if (g_BuiltInBlock.size > 0) m_BuiltInStream.Attach(const_cast<void*>(g_BuiltInBlock.data), g_BuiltInBlock.size);
        if (const char* const* pair = g_ResourceTexts)
            for (int32_t i = 0; i < INT32_MAX && pair[0]; ++i, pair += 2)
            {
                YString name, text;
                name.SetLiteral(pair[0]);
                text.SetLiteral(pair[1] ? pair[1] : "");
                m_TextMap.Add(name, text);
            }
        m_SecondWorkerPool.SetPriority(kSecondPoolPriority);
    }
    catch (...)
    {
        // A later start begins from the empty state again.
        ClearLoadedData();
        throw;
    }
    m_Started.store(true, std::memory_order_release);
    YGlobalLock::SetStarted(true);
}

void YFrameworkGlobals::Shutdown()
{
    m_Started.store(false, std::memory_order_release);
    YGlobalLock::SetStarted(false);
    m_WorkerPool.StopThreads();
    m_SecondWorkerPool.StopThreads();
    ClearLoadedData();
    YTextCodec::ClearNameMap();
}

void YFrameworkGlobals::ClearLoadedData()
{
    if (m_ResourceLibrary) m_ResourceLibrary->Clear();
    m_BuiltInStream.Clear();
    m_TextMap.Clear();
}

YString YFrameworkGlobals::GetResourceText(const YString& name) const { return Expand(m_TextMap, name, nullptr); }

YGlobalResourceLibrary* YFrameworkGlobals::SetResourceLibrary(YGlobalResourceLibrary* library)
{
    YGlobalResourceLibrary* previous = m_ResourceLibrary;
    m_ResourceLibrary = library;
    return previous;
}

YBuffer* YFrameworkGlobals::AllocateBuffer() { return new (m_BufferPool.Allocate()) YBuffer(); }

YString GetResourceText(const YString& name) { return YFrameworkGlobals::Get().GetResourceText(name); }
