#include "platform/win32/Win32MessageBox.h"

#include "platform/win32/Win32Path.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace Win32
{
namespace
{
std::atomic<MessageBoxObserver> g_Observer{nullptr};

size_t Length(const char16_t* text)
{
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}
}  // namespace

MessageBoxObserver SetMessageBoxObserver(MessageBoxObserver observer) { return g_Observer.exchange(observer); }

int MessageBoxW(HWND, const char16_t* text, const char16_t* caption, uint32_t type)
{
    static const char16_t kEmpty[] = u"";
    static const char16_t kDefaultCaption[] = u"Error";
    if (text == nullptr) text = kEmpty;
    if (caption == nullptr) caption = kDefaultCaption;
    // The UTF-8 of the texts; the path conversion keeps every unit, paired or not.
    const std::string line = PathToBytes(caption, Length(caption)) + ": " + PathToBytes(text, Length(text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (MessageBoxObserver observer = g_Observer.load()) observer(text, caption, type);
    return IDOK;
}
}  // namespace Win32
