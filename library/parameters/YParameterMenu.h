// Discrete parameters with a value object: the menu (an index into a list of item texts) and the
// integer. No separate processing target: the shown value is what processing reads.
#pragma once

#include "parameters/YParameter.h"
#include "parameters/YValue.h"

#include <memory>

class YParameterMenu : public YParameter
{
public:
    YParameterMenu() = default;

    int32_t GetType() const override { return kTypeMenu; }
    YValue* GetValueObject() override { return &m_Value; }
    YValueMenu& Value() { return m_Value; }
    const YValueMenu& Value() const { return m_Value; }
    void SetTargetNormalized(double) override { NotifyChanged(); }
    bool SetNormalized(double x) override;
    double GetNormalized() const override { return m_Value.GetNormalized(); }
    double GetDefaultNormalized() const override { return m_Value.NormalizedOf(m_Value.GetDefault()); }
    int32_t GetStepCount() const override { return m_Value.GetCount(); }
    void Clamp() override { m_Value.Clamp(); }
    YString GetValueText() const override { return m_Value.FormatValue(); }
    YString NormalizedToText(double x) const override { return m_Value.NormalizedToText(x); }
    double TextToNormalized(const YString& text) const override { return m_Value.TextToNormalized(text); }
    void Store(const YStoreContext& context, bool generic) override;

    // Registration: applied at once; index and default index = index, limited to the list.
    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText,
                  int32_t index);
    uint8_t GetMenuOptions() const { return m_MenuOptions; }

    // The text flag of the menu options: set (as registration leaves it), StoreAttribute keeps the
    // item's text; clear, its index. Owners that store one menu as a number clear it around the
    // call.
    static constexpr uint8_t kMenuOptionStoreText = 0x01;
    bool StoresText() const { return (m_MenuOptions & kMenuOptionStoreText) != 0; }
    void SetStoresText(bool on)
    {
        m_MenuOptions = uint8_t(on ? (m_MenuOptions | kMenuOptionStoreText) : (m_MenuOptions & ~kMenuOptionStoreText));
    }
    // One attribute under key: nothing while the index is the default; else the item's text (text
    // flag set) or the index as a 32-bit integer. Reading a text takes the item it names (case and
    // accents ignored; none names item 0), a number is limited to the list, a missing attribute
    // gives the default index. The changed flag is raised in every load.
    void StoreAttribute(const YStoreContext& context, const YString& key);

private:
    YValueMenu m_Value;
    uint8_t m_MenuOptions = 0;
    int32_t m_Reserved32 = 0;
};

class YParameterInt : public YParameter
{
public:
    YParameterInt();
    explicit YParameterInt(std::unique_ptr<YValueInt> value);
    ~YParameterInt() override;

    int32_t GetType() const override { return kTypeInteger; }
    YValue* GetValueObject() override { return m_Value.get(); }
    YValueInt& Value() { return *m_Value; }
    const YValueInt& Value() const { return *m_Value; }
    void SetTargetNormalized(double) override { NotifyChanged(); }
    // v = min + (max - min) x limited to the range, nearest integer with ties to even.
    bool SetNormalized(double x) override;
    double GetNormalized() const override { return NormalizedOf(m_Value->Get()); }
    double GetDefaultNormalized() const override { return NormalizedOf(m_Value->m_Default); }
    int32_t GetStepCount() const override { return m_Value->GetStepCount(); }
    void Clamp() override { m_Value->Clamp(); }
    // A uniform integer in the range when the value is randomizable; nothing is notified.
    void Randomize() override;
    YString GetValueText() const override { return m_Value->FormatValue(); }
    // The text of the integer that SetNormalized(x) would choose.
    YString NormalizedToText(double x) const override { return m_Value->FormatInteger(ValueOf(x)); }
    double TextToNormalized(const YString& text) const override { return m_Value->TextToNormalized(text); }
    void Store(const YStoreContext& context, bool generic) override;

    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText,
                  int32_t value);
    // The integer of a normalized position: min + (max - min) x, limited, ties to even.
    int32_t ValueOf(double x) const;
    // Stores under a key and default the caller gives; loads without range limit or flags.
    void StoreAttribute(const YStoreContext& context, const YString& key, int32_t defaultValue);

protected:
    double NormalizedOf(int32_t v) const;
    std::unique_ptr<YValueInt> m_Value;
};
