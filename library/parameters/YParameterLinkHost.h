// What parameter links and multiparameters need of the plug-in instance and of the shape model,
// as narrow interfaces: the instance, the envelope model and the editor are built above this area
// and implement them there (tests use fakes).
#pragma once

#include "core/YString.h"
#include "io/YStoreContext.h"

#include <cstdint>
#include <memory>

class YLockable;
class YMultiParameter;
class YParameterBase;

// A link's shape curve: an envelope over 0..1. Evaluate keeps the last segment, so that monotonic
// sweeps cost constant time; it is called under the owner's target lock and allocates nothing.
class YParameterLinkShape
{
public:
    virtual ~YParameterLinkShape() = default;
    // Makes the two-point line from (0, first) to (1, second) and rebuilds the evaluation.
    virtual void ResetToLine(double first, double second) = 0;
    virtual double Evaluate(double x) = 0;
    // Saves into or loads from the context's node (the link's "Shape" sub-item); loading rebuilds
    // the evaluation.
    virtual void Store(const YStoreContext& context) = 0;
};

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

    // A new shape for a link (the envelope model), already reset to the line from 0 to 1.
    virtual std::unique_ptr<YParameterLinkShape> CreateLinkShape() = 0;

protected:
    ~YParameterLinkHost() = default;
};
