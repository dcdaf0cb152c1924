// Zero-terminated 8-bit copies of texts that stay valid, unchanged, for as long as the set lives.
// Copies are cut from 8192-byte blocks without an allocation per text; the set frees them only
// as a whole. Takes no lock: its owner guards it.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

class YStringSet
{
public:
    static constexpr int32_t kBlockSize = 8192;

    YStringSet() = default;
    YStringSet(const YStringSet&) = delete;
    YStringSet& operator=(const YStringSet&) = delete;
    ~YStringSet();

    // A literal view is returned as it is. Other texts are copied: characters below 256 as their
    // byte, others as the low byte of their base letter (of themselves when they have none).
    // A text of kBlockSize characters or more throws "YStringSet failure" and changes nothing.
    const char* Store(const YString& text);

    YArrayT<char*, 0, false> m_Blocks;  // every block opened, the current one last
    int32_t m_Used = kBlockSize;         // bytes used in the current block; full before the first
};
