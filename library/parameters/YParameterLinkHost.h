// What parameter links and multiparameters need of the plug-in instance, as a narrow interface:
// the instance is built above this area and implements it there (tests use fakes).
#pragma once

#include "core/YString.h"

#include <cstdint>

class YMultiParameter;
class YParameterBase;

// The instance's parameter table as links see it: rows 0..count-1, each an automatable parameter.
class YParameterLinkHost
{
public:
    virtual int32_t GetParameterCount() const = 0;
    // The parameter at a row (0..count-1); links read its normalized value, deliver to it
    // (SetNormalized, then SetTargetNormalized when that changed it) and show its texts.
    virtual YParameterBase* GetParameter(int32_t row) = 0;
    // The row of the parameter whose id is name (older names, display names and the most similar id
    // tried in turn), or negative. When update is given and a parameter was found, it receives the
    // parameter's current id.
    virtual int32_t FindParameter(const YString& name, YString* update) = 0;

    // The instance's multiparameters by number (0..count-1); "mp" n reads number n - 1.
    virtual int32_t GetMultiParameterCount() const = 0;
    virtual YMultiParameter* GetMultiParameter(int32_t number) = 0;

protected:
    ~YParameterLinkHost() = default;
};
