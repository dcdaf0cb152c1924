// An attribute key: a name with its case-insensitive hash, so that look-ups compare the hash
// before any text.
#pragma once

#include "core/YString.h"

class YHashedKey
{
public:
    YHashedKey() : m_Hash(0) {}

    // Copies the text into the name and hashes it (HashName).
    template <int M>
    void Set(const YStringT<M>& text)
    {
        m_Name.Assign(text);
        m_Hash = HashName(m_Name);
    }

    // A key that borrows a zero-terminated 8-bit text as its name (the text must outlive the key),
    // with the same hash as Set gives for those characters.
    static YHashedKey FromLiteral(const char* literal)
    {
        YHashedKey key;
        key.m_Name.SetLiteral(literal);
        key.m_Hash = HashName(key.m_Name);
        return key;
    }
    template <int M>
    static YHashedKey FromText(const YStringT<M>& text)
    {
        YHashedKey key;
        key.Set(text);
        return key;
    }

    uint32_t GetHash() const { return m_Hash; }
    const YString24& GetName() const { return m_Name; }

    // 0 for the same key. Different hashes give their difference (as 32-bit) without looking at
    // the names; equal hashes give the names' comparison without regard to case and accents.
    int32_t Compare(const YHashedKey& other) const
    {
        if (m_Hash != other.m_Hash) return int32_t(m_Hash - other.m_Hash);
        return m_Name.CompareNoCase(other.m_Name);
    }

    // Same hash and same name without regard to case and accents.
    bool operator==(const YHashedKey& other) const
    {
        return m_Hash == other.m_Hash && m_Name.CompareNoCase(other.m_Name) == 0;
    }

    uint32_t m_Hash;
    YString24 m_Name;
};
