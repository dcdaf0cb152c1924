// The framework's process-wide shared services, in the one YFrameworkGlobals object.
//
// The object is built when the library loads and destroyed at process exit. In between it is
// started by the first module object (YModule) and shut down when the last module goes, as often
// as that happens. Starting loads the built-in data that the program registered at load time
// (a resource library image, a memory block, a table of named texts); shutting down stops the
// worker pools and empties what starting filled. Start and Shutdown run under the module-map
// lock, on the thread that creates or removes modules.
//
// Services that other areas keep for the whole process stay with their owners and are not
// copied here: the text codecs and their name lookup (YTextCodec), the record pools
// (YBufferPool::Global, YNodePool::Global), the lock of YGlobalLock.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YTextMap.h"
#include "core/YWorkerPool.h"
#include "core/YMemoryStream.h"

#include <atomic>
#include <cstdint>

class YBuffer;
class YBufferPool;
class YGlobalResourceLibrary;
class YNodePool;

class YFrameworkGlobals
{
public:
    // The priority index that the second worker pool's threads get once the globals start.
    static constexpr int32_t kSecondPoolPriority = 5;

    // The process's one instance.
    static YFrameworkGlobals& Get();

    // ---- built-in data, registered by static initialisation before any module exists ----
    // Each registration replaces the previous one; null or a size of 0 registers nothing.
    // The memory must live as long as the program.

    // The built-in resource library's image (see core/YGlobalResourceLibrary.h).
    static void RegisterBuiltInResourceLibrary(const void* data, int32_t size);
    // A block that the built-in stream reads when the globals are started.
    static void RegisterBuiltInBlock(const void* data, int32_t size);
    // Named texts for GetResourceText: name, text, name, text, ..., ended by a null name; every
    // text 8-bit and zero-terminated.
    static void RegisterResourceTexts(const char* const* pairs);

    YFrameworkGlobals();
    // Shuts down, then destroys the members in reverse order.
    ~YFrameworkGlobals();
    YFrameworkGlobals(const YFrameworkGlobals&) = delete;
    YFrameworkGlobals& operator=(const YFrameworkGlobals&) = delete;

    // When not started: loads the built-in resource library into the global resource library,
    // lets the built-in stream borrow the built-in block, fills the text map from the registered
    // texts, gives the second pool's threads their priority, and sets the started flag, which
    // switches YGlobalLock on. A failure leaves the globals not started (and empty) and passes
    // to the caller.
    void Start();
    // Clears the started flag (YGlobalLock off), stops the threads of both worker pools, empties
    // the global resource library and the built-in stream, drops the codec name lookup and
    // empties the text map.
    void Shutdown();
    bool IsStarted() const { return m_Started.load(std::memory_order_acquire); }

    // The named text with every "{{{name}}}" inside it replaced by that name's text, expanded
    // the same way; an empty text for a name that the map lacks. A reference to a text that is
    // being expanded (a text that refers to itself, directly or through others) expands to an
    // empty text. Takes no lock: the map changes only in Start and Shutdown.
    YString GetResourceText(const YString& name) const;

    // The global resource library; null until one is given. SetResourceLibrary takes ownership
    // of the new one and hands back the previous one, which the caller then owns.
    YGlobalResourceLibrary* GetResourceLibrary() const { return m_ResourceLibrary; }
    YGlobalResourceLibrary* SetResourceLibrary(YGlobalResourceLibrary* library);

    // An empty YBuffer in a record of the global buffer pool; its user destroys it and gives
    // the record back to GetBufferPool().
    YBuffer* AllocateBuffer();

    YCriticalSection& GetModuleMapLock() { return m_ModuleMapLock; }
    // The lock of YGlobalLock, entered only while the globals are started.
    YCriticalSection& GetGlobalEventLock() { return m_GlobalEventLock; }
    // The pool on which the framework and the modules queue background tasks.
    YWorkerPool& GetWorkerPool() { return m_WorkerPool; }
    // A pool that nothing in the product uses; its threads run at kSecondPoolPriority.
    YWorkerPool& GetSecondWorkerPool() { return m_SecondWorkerPool; }
    YCriticalSection& GetWindowSystemLock() { return m_WindowSystemLock; }
    YCriticalSection& GetGUISystemLock() { return m_GUISystemLock; }
    YMemoryStream& GetBuiltInStream() { return m_BuiltInStream; }
    YTextMap& GetTextMap() { return m_TextMap; }
    const YTextMap& GetTextMap() const { return m_TextMap; }
    YNodePool& GetNodePool() { return m_NodePool; }
    YBufferPool& GetBufferPool() { return m_BufferPool; }

private:
    // Empties what Start fills (the resource library, the built-in stream, the text map).
    void ClearLoadedData();

    YCriticalSection m_ModuleMapLock;
    YCriticalSection& m_GlobalEventLock;
    YWorkerPool m_WorkerPool;
    YWorkerPool m_SecondWorkerPool;
    YCriticalSection m_WindowSystemLock;
    YCriticalSection m_GUISystemLock;
    YGlobalResourceLibrary* m_ResourceLibrary = nullptr;
    YMemoryStream m_BuiltInStream;
    YTextMap m_TextMap;
    YNodePool& m_NodePool;
    YBufferPool& m_BufferPool;
    std::atomic<bool> m_Started{false};
};

// GetResourceText of the process's globals.
YString GetResourceText(const YString& name);
