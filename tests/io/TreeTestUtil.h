// Helpers shared by the data-tree tests: texts, keys, streams over byte strings and a maker of
// random trees.
#pragma once

#include "support/TestUtil.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "core/YMemoryStream.h"

#include <new>
#include <random>
#include <string>

inline YString S(const char* text) { return YString::FromCString(text); }
inline YString W(const std::u16string& text) { return YString::FromUTF16(text.c_str(), int32_t(text.size())); }
inline YHashedKey Key(const char* name)
{
    YHashedKey key;
    key.Set(S(name));
    return key;
}
inline YVariant Text(const YString& text)
{
    YVariant v;
    v.SetText(text);
    return v;
}
inline YVariant Int(int32_t value)
{
    YVariant v;
    v.SetInt(value);
    return v;
}
inline std::string TextOf(const YVariant& v)
{
    YString s;
    v.ToString(s);
    return Utf8(s);
}

// The bytes a memory stream holds.
inline std::string Bytes(YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}
// A memory stream holding the bytes, rewound.
struct BytesStream : YMemoryStream
{
    explicit BytesStream(const std::string& bytes)
    {
        if (!bytes.empty()) Write(bytes.data(), int64_t(bytes.size()));
        Seek(0, kFromStart);
    }
};

// A stream over the bytes where a read that reaches byte `failAt` fails as an allocation does.
struct FailingStream : BytesStream
{
    FailingStream(const std::string& bytes, int64_t failAt) : BytesStream(bytes), m_FailAt(failAt) {}
    int64_t Read(void* buffer, int64_t n) override
    {
        if (GetPosition() + n > m_FailAt) throw std::bad_alloc();
        return BytesStream::Read(buffer, n);
    }
    int64_t m_FailAt;
};

// Random trees for round trips through every stored form. Names are XML names (no blanks, no
// delimiters, not starting with '?'); texts hold no control characters but the line feed and no
// blank runs at their ends or inside element values, which XML collapses; keys are unique per
// node, as XML attributes must be for a fair comparison.
class RandomTrees
{
public:
    explicit RandomTrees(uint32_t seed) : m_Rng(seed) {}

    void Fill(YDataTreeNode& node, int depth)
    {
        node.m_Name = Name();
        const int attributes = int(m_Rng() % 5);
        for (int i = 0; i < attributes; ++i)
        {
            YHashedKey key;
            key.Set(YString::FromCString(("k" + std::to_string(i) + "_" + std::to_string(m_Rng() % 100)).c_str()));
            node.SetAttribute(key, Value(true));
        }
        if (m_Rng() % 3) node.m_Value = Value(false);
        const int children = depth < 4 ? int(m_Rng() % 4) : 0;
        for (int i = 0; i < children; ++i) Fill(*node.AddSubItem(YString()), depth + 1);
    }

    YString Name()
    {
        static const char16_t chars[] = u"abcxyzABC_-.019\u00e9\u00fc\u00c4";
        std::u16string s(1, u"abcdefgh"[m_Rng() % 8]);
        const int n = int(m_Rng() % 8);
        for (int i = 0; i < n; ++i) s += chars[m_Rng() % (sizeof(chars) / 2 - 1)];
        return W(s);
    }

    // A value of every variant type; attribute texts may hold blank runs, element texts may not.
    YVariant Value(bool attribute)
    {
        YVariant v;
        switch (m_Rng() % 10)
        {
        case 0: v.SetInt64(int64_t(uint64_t(m_Rng()) << 32 | m_Rng()) >> (m_Rng() % 64)); break;
        case 1: v.SetInt(int32_t(m_Rng()) >> (m_Rng() % 32)); break;
        case 2: v.SetInt16(int16_t(m_Rng())); break;
        case 3: v.SetInt8(int8_t(m_Rng())); break;
        case 4: v.SetFloat(float(int(m_Rng() % 2000000) - 1000000) / 1024.0f); break;
        case 5: v.SetDouble(double(int64_t(m_Rng() % 2000000000) - 1000000000) / 4096.0); break;
        case 6:
        case 7: v.SetText(TextValue(attribute)); break;
        default:
        {
            std::string bytes(1 + m_Rng() % 300, '\0');
            for (char& c : bytes) c = char(m_Rng() % 7 == 0 ? m_Rng() : 'a' + m_Rng() % 3);
            v.SetBinary(bytes.data(), int64_t(bytes.size()), m_Rng() % 2 == 0);
            break;
        }
        }
        return v;
    }

    YString TextValue(bool attribute)
    {
        static const char16_t chars[] = u"abc XYZ<>&'\"\n=/!?;\u00e9\u00ff\u20ac\u4e2d";
        const int n = int(m_Rng() % 90);
        std::u16string s;
        for (int i = 0; i < n; ++i) s += chars[m_Rng() % (sizeof(chars) / 2 - 1)];
        if (m_Rng() % 8 == 0) s += u"\U0001F3B5";  // a surrogate pair
        if (attribute)
        {
            if (m_Rng() % 5 == 0) s = u"  " + s + u"\t ";  // raw attribute values keep blanks
        }
        else
        {
            // Element text comes back with blank runs collapsed and its ends (line feeds too)
            // trimmed.
            std::u16string t;
            for (char16_t c : s)
                if (!(c == u' ' && (t.empty() || t.back() == u' '))) t += c;
            while (!t.empty() && (t.back() == u' ' || t.back() == u'\n')) t.pop_back();
            size_t first = 0;
            while (first < t.size() && (t[first] == u' ' || t[first] == u'\n')) ++first;
            s = t.substr(first);
        }
        return W(s);
    }

    std::mt19937 m_Rng;
};
