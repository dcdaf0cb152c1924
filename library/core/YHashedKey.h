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

    uint32_t GetHash() const { return m_Hash; }
    const YString24& GetName() const { return m_Name; }

    // Same hash and same name without regard to case and accents.
    bool operator==(const YHashedKey& other) const
    {
        return m_Hash == other.m_Hash && m_Name.CompareNoCase(other.m_Name) == 0;
    }

    uint32_t m_Hash;
    YString24 m_Name;
};
