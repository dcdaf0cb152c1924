// A parameter with no value of its own: every value and text operation is carried out by a target
// parameter that a subclass names (GetForwardTarget), under the lock the subclass provides
// (GetForwardLock). Two re-entry guards, one for value operations and one for texts, keep a
// target that calls back from recursing: a nested or concurrent call of the same kind gets the
// neutral result (0, false, an empty text) at once instead of waiting. A value operation and a
// text operation may run at the same time.
//
// The target is asked for on every call, so a forwarder follows a target list that changes
// between calls; with no target every operation is neutral. The target stores itself: the
// forwarder stores nothing.
//
// Threads: any (editor, host main, host audio for the ramp face); forwarded calls serialise on
// the lockable.
#pragma once

#include "parameters/YParameter.h"

#include <atomic>
#include <cstdint>

class YLockable;

class YParameterForward : public YParameter
{
public:
    YParameterForward();
    ~YParameterForward() override;

    // The parameter that receives the forwarded operations; null in this class.
    virtual YParameterBase* GetForwardTarget() const { return nullptr; }
    virtual YLockable* GetForwardLock() const { return m_Lockable; }
    // Whether the lock is only tried (true) instead of waited for; false in this class.
    virtual bool IsNonBlocking(int32_t /*flag*/) const { return false; }

    void SetForwardLock(YLockable* lockable) { m_Lockable = lockable; }
    void SetOwnName(const YString& name) { m_OwnName = name; }

    int32_t GetType() const override { return kTypeContinuous; }
    // Forwarded; then, still inside the guard, the forwarder's own value-changed event.
    void SetTargetNormalized(double x) override;
    // Forwarded; a change posts a GUI update of the forwarder.
    bool SetNormalized(double x) override;
    double GetTargetNormalized() const override;
    double GetNormalized() const override;
    double GetDefaultNormalized() const override;
    void ResetTarget() override;
    void ResetRamp() override;
    void Clamp() override;
    void RandomizePanel() override;
    int32_t GetStepCount() const override { return 0; }
    void Randomize() override {}
    bool ScaleByGain(double gain) override;
    YString GetName(bool shortForm) const override;
    YString GetValueText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    void Store(const YStoreContext&, bool) override {}

private:
    template <class Result, class Call>
    Result Forward(std::atomic<int32_t>& guard, Result neutral, Call&& call) const;

    mutable std::atomic<int32_t> m_OperationGuard{0};
    mutable std::atomic<int32_t> m_TextGuard{0};
    YString m_OwnName;
    YLockable* m_Lockable = nullptr;
};
