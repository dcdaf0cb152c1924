// The automation parameters of one equaliser band. Each is a standard parameter kind that also
// tells its equaliser model: every change marks the model changed and queues the model's change
// event once for the GUI thread (a burst of changes before the GUI thread runs is seen once), and
// synchronising a target synchronises the targets of every band of the model.
//
// Thread: SetNormalized and the change notification run on whichever thread applies a change
// (editor, state load, host automation); queuing the change event takes the global lock.
#pragma once

#include "core/YEvent.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>

class YEqGraphModel;

// The width of a band as a normalised position, shown and typed as the quality factor Q. A typed
// Q is limited to 0.05..20 first: above 20 the fourth power would mirror it back into the range.
class YEqBandQualityValue : public YValueQ
{
public:
    using YValueQ::YValueQ;
    bool ParseText(const YString& text) override;
    double TextToNormalized(const YString& text) const override;
};

// Marks the model changed and queues its change event (at most one pending call).
void MarkBandSetChanged(YEqGraphModel* model, void* sender);
// Every band's applied values = its own values.
void SnapshotBandTargets(YEqGraphModel* model);

template <class Base>
class YEqBandParameterT : public Base
{
public:
    using Base::Base;
    bool SetNormalized(double x) override
    {
        const bool changed = Base::SetNormalized(x);
        MarkBandSetChanged(m_Model, this);
        return changed;
    }
    void ResetTarget() override
    {
        Base::ResetTarget();
        SnapshotBandTargets(m_Model);
    }
    YEqGraphModel* m_Model = nullptr;
};

class YEqBandParameterQuality : public YEqBandParameterT<YParameterDouble>
{
public:
    YEqBandParameterQuality();
};

class YEqBandParameters : public YEventListener
{
public:
    static constexpr int32_t kRegistered = 7;  // the side-chain equalisers register the first seven

    YEqBandParameters();
    ~YEqBandParameters() override;
    YEqBandParameters(const YEqBandParameters&) = delete;
    YEqBandParameters& operator=(const YEqBandParameters&) = delete;

    // Points every parameter at the model it notifies and hooks their change notifications.
    void SetModel(YEqGraphModel* model);
    // Parameter i of the seven registered ones, in order.
    YParameter& Registered(int32_t i);

    YEqBandParameterT<YParameterSwitch> Enable;
    YEqBandParameterT<YParameterLogFrequency> Frequency;
    YEqBandParameterT<YParameterDoubleRamped> Gain;
    YEqBandParameterQuality Q;
    YEqBandParameterT<YParameterMenu> Type;
    YEqBandParameterT<YParameterPercent> Harmonics;
    YEqBandParameterT<YParameterDouble> HarmonicsSemitones;
    YEqBandParameterT<YParameterDoubleRamped> Dynamics;
    YEqBandParameterT<YParameterTimeQuarticMinText> Attack;
    YEqBandParameterT<YParameterTimeQuarticMinText> Release;
    YEqBandParameterT<YParameterTime> RMSLength;
    YEqBandParameterT<YParameterTime> PeakHold;
    YEqBandParameterT<YParameterVolume> Threshold;
    YEqBandParameterT<YParameterDoubleRamped> LevelGain;
    YEqBandParameterT<YParameterPercent> LinkChannels;
    YEqBandParameterT<YParameterTime> DetectorDelay;
    YEqBandParameterT<YParameterPercent> Transient;

private:
    void OnValueChanged(const YEventValue& args);
    YEqGraphModel* m_Model = nullptr;
};
