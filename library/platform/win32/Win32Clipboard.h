// The clipboard and the global memory blocks it carries. Text put on the clipboard is offered to
// other X clients as the CLIPBOARD selection (UTF8_STRING, STRING) while we own it, answered from
// the pump; text of another owner is read with a bounded wait and a size cap. Without a display
// the clipboard is this process's own.
#pragma once

#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Sync.h"

#include <cstddef>

namespace Win32
{
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
size_t GlobalSize(HGLOBAL memory);
// Returns null on success, the block itself when it is owned by the clipboard.
HGLOBAL GlobalFree(HGLOBAL memory);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
// One thread at a time holds the clipboard open; a second OpenClipboard fails until it closes.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Drops the clipboard's data and makes this process its owner. Needs the clipboard open.
BOOL EmptyClipboard();
// The clipboard takes the block (GlobalFree of it fails afterwards). Only CF_TEXT and
// CF_UNICODETEXT. Needs the clipboard open and emptied by us.
HGLOBAL SetClipboardData(UINT format, HGLOBAL memory);
// The block of the format, owned by the clipboard; the other text format is converted (UTF-8 /
// Latin-1 for CF_TEXT). Null when there is no text. Needs the clipboard open.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Text longer than this from another client is refused (the paste yields nothing).
constexpr size_t kMaxForeignClipboardBytes = 16u << 20;
}  // namespace Win32
