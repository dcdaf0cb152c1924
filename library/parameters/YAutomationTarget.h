// What an automation ramp moves: the value that a parameter glides towards from its next block
// on. The instance's ramps (pending host automation played through a block) hold only this face,
// so that the ramp code needs nothing else of the parameter family; every parameter implements
// it once, in YParameterBase.
#pragma once

class YAutomationTarget
{
public:
    // normalized: 0..1. Sets the target that the parameter's per-block ramp starts from at the
    // next block, and announces the change.
    virtual void SetAutomationTarget(double normalized) = 0;

protected:
    ~YAutomationTarget() = default;
};
