// Value objects: one number with everything needed to edit, show and store it: range, default,
// fine and coarse steps, optional step count, origin, curve, text format and storage name.
// A value does not own its number: it points to a bound variable, either its own storage or a
// member variable of the owning module, so processing code reads the number where it lives.
//
// YValue is the abstract root; YValueDouble (continuous values, YValueDouble.h),
// YValueInt and YValueMenu are the numeric roots. Normalized numbers are in 0..1. Nothing here
// throws on bad input: a text that does not match leaves the value unchanged.
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <memory>

class YDataTreeNode;
class YImageRef;
struct YStoreContext;

// An object the owner attaches to a value (editor data); owned ones are deleted with the value.
class YValueAttachment
{
public:
    virtual ~YValueAttachment() = default;
};

// How a module hands a variable to a value constructor: when m_Pointer is null or points at
// m_Storage the value uses its own storage (taking m_Storage when m_Changed is set); otherwise it
// binds to the pointed-to module variable.
template <class T>
struct YValueBindingT
{
    T m_Storage = T();
    T* m_Pointer = nullptr;
    uint8_t m_Changed = 0;
};
using YValueBinding = YValueBindingT<double>;

// A value bound to an owner's variable, or (without one) to its own storage that starts at initial
// and counts as changed.
inline YValueBinding BindValue(double* variable, double initial)
{
    YValueBinding binding;
    binding.m_Storage = initial;
    binding.m_Pointer = variable;
    binding.m_Changed = variable ? 0 : 1;
    return binding;
}

class YValue
{
public:
    // The identity tokens of the three numeric roots: GetKind returns the address of one.
    struct Kind
    {
        const char* m_Name;
    };
    static const Kind kDoubleKind;
    static const Kind kIntKind;
    static const Kind kMenuKind;

    YValue();
    YValue(const YValue&) = delete;
    YValue& operator=(const YValue&) = delete;
    virtual ~YValue();

    // The storage text and its reading.
    virtual YString ToText() const = 0;
    virtual void FromText(const YString& text) = 0;
    virtual bool ResetToDefault() = 0;
    virtual bool IsDefault() const = 0;
    // Saves the ToText text under the storage name unless at the default; loads it back, or
    // resets to the default when the attribute is missing; then Clamp.
    virtual void Store(const YStoreContext& context);
    // Reads a definition's attributes ("id", "min", "max", "default", "value", "format", ...).
    virtual void LoadDefinition(YDataTreeNode& node);
    virtual const Kind* GetKind() const = 0;
    YString GetText() const { return FormatValue(); }
    virtual YString FormatValue() const = 0;
    virtual bool ParseText(const YString& text) = 0;
    virtual void Clamp() = 0;
    virtual bool Step(int32_t n, int32_t shift) = 0;
    virtual bool StepWheel(int32_t delta) = 0;
    virtual bool SetFromDuration(double) { return false; }
    virtual double InverseCurve(double fraction) const { return fraction; }
    virtual double Curve(double normalized) const { return normalized; }
    virtual void CurveArray(double*, int32_t) const {}
    virtual void CurveArrayFloat(float*, int32_t) const {}
    virtual double ValueToNormalized(double value) const = 0;
    virtual double GetNormalized() const = 0;
    virtual double GetNormalizedQuantized() const { return GetNormalized(); }
    virtual bool SetNormalized(double x) = 0;
    virtual YString NormalizedToText(double x) const = 0;
    virtual double TextToNormalized(const YString& text) const = 0;
    virtual double GetOriginNormalized() const { return 0.0; }
    virtual int32_t GetStepCount() const = 0;
    virtual bool SetStep(int32_t i);

    // Caption labels of the value (single-line, vertically centred captions; YImageRef.h):
    // the current text, the text of a normalized position, and the label of step i (the
    // position i / (steps - 1), 0 with fewer than two steps).
    virtual YImageRef GetTextLabel() const;
    virtual YImageRef NormalizedToLabel(double x) const;
    virtual YImageRef StepLabel(int32_t i) const;

    // The storage name ("value" unless a definition's "id" replaced it).
    const YString4& GetName() const { return m_Name; }
    void SetName(const YString4& name) { m_Name = name; }
    // "id" of a definition node becomes the storage name.
    void LoadId(YDataTreeNode& node);

    void SetAttachment(YValueAttachment* object, bool owned);
    YValueAttachment* GetAttachment() const { return m_Attachment; }
    uint8_t m_EditorFlag = 0;

private:
    YString4 m_Name;
    int32_t m_AttachmentKind = 0;  // 2: owned
    YValueAttachment* m_Attachment = nullptr;
};

// An integer over a bound 32-bit variable.
class YValueInt : public YValue
{
public:
    enum : uint8_t { kOptionRandomizable = 0x10 };

    // Own storage 0, range 0..1, default 0, steps 1 and 10, plain decimal texts.
    YValueInt();
    // Bound as binding records are; default = the bound number, clamped into min..max.
    YValueInt(const YValueBindingT<int32_t>& binding, int32_t min, int32_t max);

    YString ToText() const override;
    void FromText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override { return Get() == m_Default; }
    void Store(const YStoreContext& context) override;
    void LoadDefinition(YDataTreeNode& node) override;
    const Kind* GetKind() const override { return &kIntKind; }
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t delta) override;
    double ValueToNormalized(double value) const override;
    double GetNormalized() const override;
    bool SetNormalized(double x) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    double GetOriginNormalized() const override { return InverseCurve(m_Origin); }
    int32_t GetStepCount() const override { return m_Max - m_Min + 1; }
    virtual void UpdateSteps();
    virtual int32_t NormalizedToValue(double x) const;

    // The text of an integer: plain decimal, or the format filled with it.
    YString FormatInteger(int32_t value) const;

    int32_t Get() const { return *m_Value; }
    void Set(int32_t value) { *m_Value = value; m_Changed = 1; }
    int32_t* GetPointer() const { return m_Value; }
    void SetRange(int32_t min, int32_t max);
    void SetDefault(int32_t value) { m_Default = value; }
    void SetFormat(const YString4& format) { m_Format = format; }
    const YString4& GetFormat() const { return m_Format; }

    int32_t m_Own = 0;
    int32_t* m_Value;
    uint8_t m_Changed = 0;
    int32_t m_Min = 0, m_Max = 1, m_Fine = 1, m_Coarse = 10, m_Default = 0;
    double m_Origin = 0.0;
    YString4 m_Format;
    uint8_t m_Options = 0;

private:
    // Reads an optional "-" and decimal digits (or through the format); false when nothing read.
    bool ReadInteger(const YString& text, int32_t& value) const;
};

// An index into a list of item texts. The item table is a variable of the module that holds the
// address of the item array, so the module can swap lists.
class YValueMenu : public YValue
{
public:
    enum : uint8_t { kOptionStoreText = 0x01 };

    YValueMenu();
    // Items through the module's variable `items` (the array address), count of them.
    void SetItems(const char* const* const* items, int32_t count);
    // Items of a fixed array.
    void SetItems(const char* const* items, int32_t count);

    YString ToText() const override { return FormatValue(); }
    void FromText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override { return Get() == m_Default; }
    void Store(const YStoreContext& context) override;
    void LoadDefinition(YDataTreeNode& node) override { LoadId(node); }
    const Kind* GetKind() const override { return &kMenuKind; }
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t delta) override;
    double ValueToNormalized(double) const override { return 0.0; }
    double GetNormalized() const override { return NormalizedOf(Get()); }
    bool SetNormalized(double x) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    int32_t GetStepCount() const override { return m_Count; }
    bool SetStep(int32_t i) override;
    // The label of item i.
    YImageRef StepLabel(int32_t i) const override;

    // The item index that a normalized position chooses: round(count x - 0.5), ties to even,
    // limited to the list.
    int32_t IndexOf(double x) const;
    double NormalizedOf(int32_t index) const;
    // The position of the item equal to text (case and accents ignored), or -1.
    int32_t FindItem(const YString& text) const;
    YString GetItemText(int32_t index) const;

    int32_t Get() const { return *m_Index; }
    void Set(int32_t index) { *m_Index = index; m_Changed = 1; }
    int32_t GetCount() const { return m_Count; }
    int32_t GetDefault() const { return m_Default; }
    void SetDefault(int32_t index) { m_Default = index; }
    void BindIndex(int32_t* variable) { m_Index = variable ? variable : &m_Own; }

    int32_t m_Count = 0;
    int32_t m_Default = 0;
    int32_t m_Own = 0;
    int32_t* m_Index;
    uint8_t m_Changed = 0;
    const char* const* m_OwnItems = nullptr;
    const char* const* const* m_Items;
    uint8_t m_Options = 0;
};
