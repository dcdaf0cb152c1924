#include "core/YStringArray.h"

#include "core/YMergeSort.h"
#include "core/YStringCompare.h"
#include "platform/win32/Win32Drives.h"

namespace
{
// Gathers characters in a small block and appends them to the result whenever the block fills
// and once at the end, so that a long result grows once per 255 characters instead of once per
// piece.
class YStagedText
{
public:
    explicit YStagedText(YString& result) : m_Result(result) {}

    void Put(const YString& text)
    {
        const int32_t length = text.GetLength();
        for (int32_t done = 0; done < length;)
        {
            int32_t take = kRoom - m_Count;
            if (take > length - done) take = length - done;
            text.CopyChars(m_Block + m_Count, done, take);
            m_Count += take;
            done += take;
            if (m_Count == kRoom) Flush();
        }
    }

    void Flush()
    {
        m_Result.AppendUTF16(m_Block, m_Count);
        m_Count = 0;
    }

private:
    static constexpr int32_t kRoom = 255;
    YString& m_Result;
    char16_t m_Block[kRoom];
    int32_t m_Count = 0;
};

// The stable merge sort takes its scratch block from the stack below this many texts
// (1599 * 128 bytes stays under 204,800).
constexpr int32_t kSortStackLimit = 1600;

bool IsListBlank(char16_t c) { return c <= 32; }
}  // namespace

YStringArray::YStringArray(const YStringArray& other)
{
    SetCapacity(YArrayMemory::ShrinkTarget(other.GetCount(), 0));
    for (const YString& text : other) Append(text);
}

YString& YStringArray::Add(const YString& text)
{
    const int32_t index = Append(text);  // may move the storage
    return m_Data[index];
}

void YStringArray::Sort()
{
    YMergeSortT(m_Data, m_Count, kSortStackLimit,
                [](const YString& left, const YString& right) { return left.CompareNoCase(right) > 0; });
}

void YStringArray::SortBy(int32_t (*compare)(const YString& a, const YString& b))
{
    YMergeSortT(m_Data, m_Count, kSortStackLimit,
                [compare](const YString& left, const YString& right) { return compare(left, right) > 0; });
}

void YStringArray::Join(YString& result, const YString& separator) const
{
    // Built apart, so that the result may be one of the elements or the separator.
    YString joined;
    if (m_Count > 0)
    {
        YStagedText staged(joined);
        staged.Put(m_Data[0]);
        for (int32_t i = 1; i < m_Count; ++i)
        {
            staged.Put(separator);
            staged.Put(m_Data[i]);
        }
        staged.Flush();
    }
    result = static_cast<YString&&>(joined);
}

YString YStringArray::Concatenate() const
{
    YString result;
    if (m_Count == 0) return result;
    YStagedText staged(result);
    for (int32_t i = 0; i < m_Count; ++i) staged.Put(m_Data[i]);
    staged.Flush();
    return result;
}

int32_t YStringArray::Similarity(const YStringArray& other) const
{
    return WordListSimilarity(m_Data, m_Count, other.m_Data, other.m_Count);
}

void YStringArray::AddLogicalDrives()
{
    char16_t buffer[1024];
    const uint32_t written = Win32::GetLogicalDriveStringsW(1023, buffer);
    if (written == 0 || written > 1023) return;
    buffer[written] = 0;
    for (const char16_t* root = buffer; *root != 0;)
    {
        int32_t length = 0;
        while (root[length] != 0) ++length;
        // The path form that the file services hold: '/' separators and no trailing separator,
        // except for the root "/" itself.
        YString path = YString::FromUTF16(root, length);
        path.ReplaceChar(u'\\', u'/');
        if (path.GetLength() > 1 && path.Last() == u'/') path.Delete(path.GetLength() - 1, 1);
        Add(path);
        root += length + 1;
    }
}

int32_t YStringArray::SearchInsertPosition(int32_t first, int32_t last, const YString& text, bool upper) const
{
    if (last < first) return -1;
    if (last == first) return 0;
    if (m_Data[first].CompareNoCase(text) >= 0) return first;
    if (m_Data[last].CompareNoCase(text) <= 0) return last;
    while (last > first + 1)
    {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = m_Data[middle].CompareNoCase(text);
        if (order == 0) return middle;
        if (order < 0)
            first = middle;
        else
            last = middle;
    }
    return upper ? last : first;
}

int32_t YSortedStringArray::Insert(const YString& text)
{
    const int32_t n = m_Count;
    if (n <= 7)
    {
        int32_t at = 0;
        while (at < n && m_Data[at].CompareNoCase(text) < 0) ++at;
        return InsertAt(at, text);
    }
    if (m_Data[n - 1].CompareNoCase(text) <= 0) return InsertAt(n, text);
    return InsertAt(SearchInsertPosition(0, n - 1, text, true), text);
}

// ---- splitting a string into an array ----

template <int N>
void YStringT<N>::Split(char16_t separator, YStringArray& array, const YStringT& empty) const
    requires(N == 60)
{
    int32_t p = 0;
    while (p < m_Length)
    {
        while ((*this)[p] == separator)
        {
            array.Add(empty);
            if (++p == m_Length) return;
        }
        const int32_t q = FindChar(separator, p + 1);
        if (q < 0)
        {
            array.Add(Mid(p, m_Length - p));
            return;
        }
        array.Add(Mid(p, q - p));
        p = q + 1;
    }
}

template <int N>
void YStringT<N>::SplitAtBlanks(YStringArray& array, const YStringT& empty) const
    requires(N == 60)
{
    int32_t p = 0;
    while (p < m_Length)
    {
        while (IsListBlank((*this)[p]))
        {
            array.Add(empty);
            if (++p == m_Length) return;
        }
        int32_t q = p + 1;
        while (q < m_Length && !IsListBlank((*this)[q])) ++q;
        array.Add(Mid(p, q - p));
        if (q == m_Length) return;
        p = q + 1;
    }
}

// Pieces go into arrays of YString, so only YString splits.
template void YStringT<60>::Split(char16_t separator, YStringArray& array, const YStringT& empty) const;

template <int N>
void YStringT<N>::SplitToIntegers(char16_t separator, YInlineIntArray32& list, int32_t empty) const
    requires(N == 60)
{
    const int32_t length = GetLength();
    int32_t i = 0;
    while (i < length)
    {
        if ((*this)[i] == separator)
        {
            list.Append(empty);
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < length && (*this)[end] != separator) ++end;
        // An optional '-' and decimal digits; the field's other characters end the number.
        int64_t value = 0;
        int32_t k = i;
        const bool negative = (*this)[k] == u'-';
        if (negative) ++k;
        for (; k < end && (*this)[k] >= u'0' && (*this)[k] <= u'9'; ++k)
            value = (value * 10 + ((*this)[k] - u'0')) & 0xFFFFFFFF;
        list.Append(int32_t(uint32_t(negative ? (0 - value) & 0xFFFFFFFF : value)));
        i = end < length ? end + 1 : end;
    }
}
template void YStringT<60>::SplitToIntegers(char16_t separator, YInlineIntArray32& list, int32_t empty) const;
template void YStringT<60>::SplitAtBlanks(YStringArray& array, const YStringT& empty) const;
