#include "gui/controls/YControlParameter.h"

#include "gui/controls/YControl.h"

#include <memory>

namespace
{
constexpr uint32_t kParameterTag = (uint32_t('P') << 24) | (uint32_t('A') << 16) | (uint32_t('R') << 8) | uint32_t('A');
constexpr int32_t kParameterHomeSlot = 0;

class YControlParameterRecord final : public YAttachedObject
{
public:
    explicit YControlParameterRecord(YParameter* parameter) : m_Parameter(parameter) {}
    YParameter* Get() const { return m_Parameter; }

private:
    YParameter* m_Parameter;  // not owned
};
}  // namespace

void SetControlParameter(YControl& control, YParameter* parameter)
{
    control.extensionSlots.Remove(kParameterTag, kParameterHomeSlot);
    if (parameter)
        control.extensionSlots.Insert(kParameterTag, kParameterHomeSlot, std::make_unique<YControlParameterRecord>(parameter));
}

YParameter* GetControlParameter(const YControl& control)
{
    auto* record = static_cast<YControlParameterRecord*>(control.extensionSlots.Get(kParameterTag, kParameterHomeSlot));
    return record ? record->Get() : nullptr;
}
