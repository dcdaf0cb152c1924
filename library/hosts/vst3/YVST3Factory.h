// The VST 3 plug-in factory: one class, "Sirelo" of category "Audio Module Class" and
// sub-category "Fx", that serves as processor and edit controller at once. Made by the first
// GetPluginFactory call; later calls add a reference to the same object.
#pragma once

#include "platform/vst3/Vst3Base.h"

#include <atomic>

namespace Steinberg
{
// The class id from the codes 'Bkfd', 'zorv', 'Srlo', 'Srlo'.
constexpr Vst3Uid kSireloClassId{0x426B6664, 0x7A6F7276, 0x53726C6F, 0x53726C6F};
}  // namespace Steinberg

// Makes a new instance wrapped in its adapter (product name and sub-name as 8-bit texts); null
// when creation failed. The result holds one reference.
using YVST3CreateCallback = Steinberg::FUnknown* (*)(void* context);

class YVST3Factory final : public Steinberg::IPluginFactory3
{
public:
    // The process's factory with one more reference (made on the first call).
    static YVST3Factory* Get();

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;
    Steinberg::tresult getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 countClasses() override;
    Steinberg::tresult getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid, void** object) override;
    Steinberg::tresult getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult setHostContext(Steinberg::FUnknown* context) override;

    Steinberg::uint32 GetRefCount() const { return m_RefCount.load(); }

private:
    YVST3Factory() = default;
    ~YVST3Factory() = default;

    std::atomic<Steinberg::uint32> m_RefCount{1};
    YVST3CreateCallback m_Create = nullptr;
    void* m_CreateContext = nullptr;
};
