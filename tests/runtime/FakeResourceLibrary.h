// A resource library for the tests of the framework globals and the module object: it records
// what is asked of it in a log that outlives it (the globals own the library).
#pragma once

#include "core/YException.h"
#include "runtime/YGlobalResourceLibrary.h"
#include "core/YString.h"

#include "TestText.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct FakeResourceLog
{
    int loadsFromMemory = 0;
    int loadFiles = 0;
    int clears = 0;
    std::vector<std::string> files;
    const void* bytes = nullptr;   // of the last load from memory
    int64_t size = 0;
    bool hasIndex = false;
    bool failLoad = false;
};

class FakeResourceLibrary : public YGlobalResourceLibrary
{
public:
    explicit FakeResourceLibrary(FakeResourceLog& log) : m_Log(log) {}

    void LoadFromMemory(const void* bytes, int64_t n) override
    {
        ++m_Log.loadsFromMemory;
        if (m_Log.failLoad) throw YException(YString("damaged built-in library"));
        m_Log.bytes = bytes;
        m_Log.size = n;
        m_Log.hasIndex = n > 12;
    }
    void LoadFile(const YString& path) override
    {
        ++m_Log.loadFiles;
        m_Log.files.push_back(Utf8(path));
        m_Log.hasIndex = true;
    }
    void Clear() override
    {
        ++m_Log.clears;
        m_Log.hasIndex = false;
    }
    bool HasIndex() const override { return m_Log.hasIndex; }

private:
    FakeResourceLog& m_Log;
};

// A library image: the skipped word, the two sizes, then the index and data bytes.
inline std::vector<uint8_t> MakeLibraryImage(int32_t indexSize, int32_t dataSize, const std::string& index,
                                              const std::string& data)
{
    std::vector<uint8_t> bytes;
    for (int32_t word : {int32_t(0x59524631), indexSize, dataSize})
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(word) >> (8 * i)));
    bytes.insert(bytes.end(), index.begin(), index.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}
