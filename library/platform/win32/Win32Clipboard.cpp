#include "platform/win32/Win32Clipboard.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/x11/X11EventTranslator.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

namespace Win32
{
struct GlobalMemoryRecord
{
    std::vector<uint8_t> data;
    int locks = 0;
    bool clipboard = false;
};

namespace
{
struct ClipboardState
{
    std::mutex lock;
    std::unordered_set<HGLOBAL> blocks;
    DWORD openThread = 0;
    bool ours = false;  // we emptied it last: our data is the clipboard's
    bool emptiedWhileOpen = false;  // this opening emptied it: closing offers our data to the others
    std::map<UINT, HGLOBAL> data;
};

ClipboardState& Clipboard()
{
    static ClipboardState* state = new ClipboardState();
    return *state;
}

// Under the state lock.
void DropData(ClipboardState& s)
{
    for (auto& entry : s.data)
    {
        s.blocks.erase(entry.second);
        delete entry.second;
    }
    s.data.clear();
}

HGLOBAL MakeBlock(ClipboardState& s, const void* bytes, size_t size)
{
    auto* block = new GlobalMemoryRecord();
    block->data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    block->clipboard = true;
    s.blocks.insert(block);
    return block;
}

// The text of a block up to its first terminator.
std::u16string UnicodeOf(HGLOBAL block)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < block->data.size(); i += 2)
    {
        const char16_t unit = char16_t(block->data[i] | (block->data[i + 1] << 8));
        if (!unit) break;
        text += unit;
    }
    return text;
}

std::string BytesOf(HGLOBAL block)
{
    const auto end = std::find(block->data.begin(), block->data.end(), 0);
    return std::string(block->data.begin(), end);
}

HGLOBAL UnicodeBlock(ClipboardState& s, const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return MakeBlock(s, bytes.data(), bytes.size());
}

HGLOBAL TextBlock(ClipboardState& s, const std::string& text) { return MakeBlock(s, text.c_str(), text.size() + 1); }

bool OpenHere(ClipboardState& s)
{
    if (s.openThread != GetCurrentThreadId())
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    return true;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    (void)flags;  // blocks never move and are always cleared
    auto* block = new GlobalMemoryRecord();
    block->data.assign(bytes, 0);
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    s.blocks.insert(block);
    return block;
}

void* GlobalLock(HGLOBAL memory)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (!memory || !s.blocks.count(memory)) return nullptr;
    ++memory->locks;
    return memory->data.empty() ? static_cast<void*>(memory) : memory->data.data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (!memory || !s.blocks.count(memory) || memory->locks == 0) return FALSE;
    return --memory->locks > 0;
}

size_t GlobalSize(HGLOBAL memory)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    return memory && s.blocks.count(memory) ? memory->data.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (!memory) return nullptr;
    if (!s.blocks.count(memory) || memory->clipboard) return memory;
    s.blocks.erase(memory);
    delete memory;
    return nullptr;
}

BOOL OpenClipboard(HWND)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.openThread != 0 && s.openThread != GetCurrentThreadId()) return FALSE;
    s.openThread = GetCurrentThreadId();
    // Another client's text is read afresh for each opening.
    if (!s.ours) DropData(s);
    return TRUE;
}

BOOL CloseClipboard()
{
    bool claim;
    {
        ClipboardState& s = Clipboard();
        std::lock_guard<std::mutex> g(s.lock);
        if (!OpenHere(s)) return FALSE;
        s.openThread = 0;
        // Only a writer takes the selection: a paste that comes before we have heard that another
        // client took it over must not take it back (it would steal the other client's text).
        claim = s.ours && s.emptiedWhileOpen;
        s.emptiedWhileOpen = false;
    }
    if (claim) Backend().ClaimClipboard();
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (!OpenHere(s)) return FALSE;
    DropData(s);
    s.ours = true;
    s.emptiedWhileOpen = true;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL memory)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (!OpenHere(s)) return nullptr;
    if (!s.ours || (format != CF_TEXT && format != CF_UNICODETEXT) || !memory || !s.blocks.count(memory) ||
        memory->clipboard)
    {
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return nullptr;
    }
    auto it = s.data.find(format);
    if (it != s.data.end())
    {
        s.blocks.erase(it->second);
        delete it->second;
    }
    memory->clipboard = true;
    s.data[format] = memory;
    return memory;
}

HGLOBAL GetClipboardData(UINT format)
{
    ClipboardState& s = Clipboard();
    std::unique_lock<std::mutex> g(s.lock);
    if (!OpenHere(s)) return nullptr;
    if (format != CF_TEXT && format != CF_UNICODETEXT) return nullptr;
    if (s.data.empty() && !s.ours)
    {
        g.unlock();
        std::string utf8;
        const bool got = Backend().ReadForeignClipboard(utf8) && utf8.size() <= kMaxForeignClipboardBytes;
        g.lock();
        if (got && s.data.empty()) s.data[CF_UNICODETEXT] = UnicodeBlock(s, Utf16FromUtf8(utf8));
    }
    auto it = s.data.find(format);
    if (it != s.data.end()) return it->second;
    // The other text form, converted once (8-bit text is UTF-8 here).
    if (format == CF_TEXT && s.data.count(CF_UNICODETEXT))
        return s.data[CF_TEXT] = TextBlock(s, Utf8FromUtf16(UnicodeOf(s.data[CF_UNICODETEXT])));
    if (format == CF_UNICODETEXT && s.data.count(CF_TEXT))
        return s.data[CF_UNICODETEXT] = UnicodeBlock(s, Utf16FromUtf8(BytesOf(s.data[CF_TEXT])));
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT && format != CF_UNICODETEXT) return FALSE;
    {
        ClipboardState& s = Clipboard();
        std::lock_guard<std::mutex> g(s.lock);
        if (s.ours) return s.data.count(CF_TEXT) || s.data.count(CF_UNICODETEXT);
    }
    std::string utf8;
    return Backend().ReadForeignClipboard(utf8) ? TRUE : FALSE;
}

bool ClipboardTextForExport(std::string& utf8)
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.ours) return false;
    if (s.data.count(CF_UNICODETEXT))
        utf8 = Utf8FromUtf16(UnicodeOf(s.data[CF_UNICODETEXT]));
    else if (s.data.count(CF_TEXT))
        utf8 = BytesOf(s.data[CF_TEXT]);
    else
        return false;
    return true;
}

void ClipboardOwnershipLost()
{
    ClipboardState& s = Clipboard();
    std::lock_guard<std::mutex> g(s.lock);
    s.ours = false;
    // An open clipboard keeps what the opener holds until it closes.
    if (s.openThread == 0) DropData(s);
}
}  // namespace Win32
