// The integer tag of a parameter (an editor and version hint that owners set at registration).
// The parameter base keeps it in a protected field without accessors; these two functions reach
// it through a member pointer of a derived class, which the language allows.
#pragma once

#include "parameters/YParameter.h"

#include <cstdint>

namespace YParameterTagDetail
{
struct Access : YParameterBase
{
    static constexpr int32_t YParameterBase::*kTag = &Access::m_Reserved;
};
}  // namespace YParameterTagDetail

inline void YSetParameterTag(YParameterBase& parameter, int32_t tag) { parameter.*YParameterTagDetail::Access::kTag = tag; }
inline int32_t YGetParameterTag(const YParameterBase& parameter) { return parameter.*YParameterTagDetail::Access::kTag; }
