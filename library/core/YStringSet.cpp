#include "core/YStringSet.h"

#include "core/YException.h"
#include "core/YStringCompare.h"

#include <cstdlib>
#include <new>

YStringSet::~YStringSet()
{
    for (char* block : m_Blocks) std::free(block);
}

const char* YStringSet::Store(const YString& text)
{
    if (text.IsNarrow()) return text.NarrowData();
    const int32_t n = text.GetLength();
    if (n >= kBlockSize) throw YException(YString("YStringSet failure"), YException::kGeneral);
    if (n + m_Used + 1 > kBlockSize)
    {
        char* block = static_cast<char*>(std::malloc(kBlockSize));
        if (!block) throw std::bad_alloc();
        try
        {
            m_Blocks.Append(block);
        }
        catch (...)
        {
            std::free(block);
            throw;
        }
        m_Used = 0;
    }
    char* copy = m_Blocks[m_Blocks.GetCount() - 1] + m_Used;
    const char16_t* chars = text.WideData();
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = chars[i];
        copy[i] = static_cast<char>(c < 256 ? c : FoldDiacritic(c) & 0xFF);
    }
    copy[n] = 0;
    m_Used += n + 1;
    return copy;
}
