// Character filters of text entry: an edit control offers each typed character to its filter
// and inserts only what the filter accepts. The four filters are stateless process-wide objects,
// constant-initialised and never destroyed; controls and value objects point at them.
//
// A filter checks single characters only: the integer filter lets "-" through anywhere, and
// the value parser judges the whole text later.
#pragma once

#include <cstdint>

class YCharFilter
{
public:
    virtual bool IsValid(char16_t ch) const = 0;
    // The class of characters the filter lets through, as on-screen keyboard blocks
    // (bit 0 letters, bit 1 digits, further bits other key blocks).
    virtual uint8_t GetKind() const = 0;

protected:
    constexpr YCharFilter() = default;
    ~YCharFilter() = default;  // filters are never deleted through this interface
};

// Every character.
class YAnyTextFilter final : public YCharFilter
{
public:
    constexpr YAnyTextFilter() = default;
    bool IsValid(char16_t ch) const override;
    uint8_t GetKind() const override;
};

// ASCII digits and letters only.
class YAlphanumericFilter final : public YCharFilter
{
public:
    constexpr YAlphanumericFilter() = default;
    bool IsValid(char16_t ch) const override;
    uint8_t GetKind() const override;
};

// "-" and the digits.
class YIntegerFilter final : public YCharFilter
{
public:
    constexpr YIntegerFilter() = default;
    bool IsValid(char16_t ch) const override;
    uint8_t GetKind() const override;
};

// ",", "-", "." and the digits: either decimal separator may be typed.
class YFloatFilter final : public YCharFilter
{
public:
    constexpr YFloatFilter() = default;
    bool IsValid(char16_t ch) const override;
    uint8_t GetKind() const override;
};

extern const YAnyTextFilter g_YAnyTextFilter;
extern const YAlphanumericFilter g_YAlphanumericFilter;
extern const YIntegerFilter g_YIntegerFilter;
extern const YFloatFilter g_YFloatFilter;
