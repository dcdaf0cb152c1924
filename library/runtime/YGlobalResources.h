// The framework globals' resource library: the io area's YResourceLibrary behind the interface
// the globals and the module object use.
#pragma once

#include "runtime/YGlobalResourceLibrary.h"
#include "io/YResourceLibrary.h"

class YGlobalResources final : public YGlobalResourceLibrary
{
public:
    void LoadFromMemory(const void* bytes, int64_t n) override { m_Library.LoadFromMemory(bytes, n); }
    void LoadFile(const YString& path) override;
    void Clear() override;
    bool HasIndex() const override;

    YResourceLibrary& GetLibrary() { return m_Library; }

private:
    YResourceLibrary m_Library;
};
