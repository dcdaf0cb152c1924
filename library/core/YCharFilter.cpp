#include "core/YCharFilter.h"

namespace
{
bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }
}  // namespace

constinit const YAnyTextFilter g_YAnyTextFilter;
constinit const YAlphanumericFilter g_YAlphanumericFilter;
constinit const YIntegerFilter g_YIntegerFilter;
constinit const YFloatFilter g_YFloatFilter;

bool YAnyTextFilter::IsValid(char16_t) const { return true; }
uint8_t YAnyTextFilter::GetKind() const { return 23; }

bool YAlphanumericFilter::IsValid(char16_t ch) const
{
    return IsDigit(ch) || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}
uint8_t YAlphanumericFilter::GetKind() const { return 3; }

bool YIntegerFilter::IsValid(char16_t ch) const { return ch == u'-' || IsDigit(ch); }
uint8_t YIntegerFilter::GetKind() const { return 2; }

bool YFloatFilter::IsValid(char16_t ch) const { return ch == u',' || ch == u'-' || ch == u'.' || IsDigit(ch); }
uint8_t YFloatFilter::GetKind() const { return 6; }
