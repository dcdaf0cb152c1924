// The automatable face of an ADSR envelope: fourteen parameters whose values and automation
// targets live in the envelope's settings record (its value and target blocks, reached through
// YSettingsOwner), and seven reserved parameters that only hold places in the host's list.
//
// Construction gives every member its class, range and default over storage of its own (Sustain
// and Hold level 1, Tremolo rate log10 of 440 Hz, the rest 0); Initialize binds them to the owner
// (ranges, defaults from the owner's values, pointers, events) as the flags ask; RegisterParameters
// lists them for host automation under the set's group name.
//
// Threads: construction, Initialize and RegisterParameters on the host main thread while the
// owner's parameters are built; the members' automation as YOwnedParameters.h says.
#pragma once

#include "core/YString.h"
#include "parameters/YOwnedParameters.h"

#include <array>
#include <cstdint>

class YParameterAutomationList;

class YADSRParameters : public YEventListener, public YOwnedParameterSet
{
public:
    // Flags bits.
    static constexpr uint8_t kTremoloParameters = 0x01;   // tremolo members bound and listed
    static constexpr uint8_t kReservedParameters = 0x02;  // reserved members registered and listed
    // The members in the order of the owner's settings (its setting k is member k).
    static constexpr int32_t kCount = 14;
    static constexpr int32_t kReservedCount = 7;
    enum Member : int32_t
    {
        kDelay,
        kAttack,
        kHold,
        kDecay,
        kRelease,
        kTremoloFadeIn,
        kSustain,
        kSmoothing,
        kHoldLevel,
        kTremolo,
        kAttackShape,
        kDecayShape,
        kReleaseShape,
        kTremoloRate,
    };
    // The tremolo rate's bound range (log10 of 0.01 .. 100 Hz).
    static constexpr double kTremoloRateMin = -2.0;
    static constexpr double kTremoloRateMax = 2.0;

    YADSRParameters();
    ~YADSRParameters() override;

    // Binds the members to the owner's settings both ways and takes the group name.
    void Initialize(YSettingsOwner& owner, const YString& name);
    // Appends the members to the list under the group name, in the host order (with modulation
    // controls after a member that has them).
    virtual void RegisterParameters(YParameterAutomationList& list);

    YParameterDouble& Member(int32_t k);
    YParameterPercentOwned& Reserved(int32_t k) { return m_Reserved[size_t(k)]; }
    // The fourteen members in settings order, as the owner's modulated voices read them.
    const std::array<YParameterDouble*, kCount>& Members() const { return m_Members; }
    const YString& GetName() const { return m_Name; }
    void SetName(const YString& name) { m_Name = name; }

    uint8_t Flags = kTremoloParameters;
    bool Automatable = false;

private:
    YOwnedParameter& Owned(int32_t k);
    bool IsBound(int32_t k) const;

    YString m_Name;
    YParameterTimeOwned m_Times[6];
    YParameterLinearGainOwned m_Sustain, m_HoldLevel;
    YParameterPercentOwned m_Smoothing, m_Tremolo;
    YParameterPercentOwned m_Shapes[3];
    YParameterLogFrequencyOwned m_TremoloRate;
    YParameterPercentOwned m_Reserved[kReservedCount];
    std::array<YParameterDouble*, kCount> m_Members;
};

// The construction values of the log-frequency members of the modulator records: value and
// default log10 of 440 Hz, steps 0.00075 and 0.0075 (target reset to the value).
void StartLogFrequencyAt440(YParameterDouble& parameter);

// Three signed members of a modulator: two integers 0..1 shown "{+0}" and a signed value -12..12
// over storage of its own. The owner binds and registers them.
struct YSignedTripleParameters
{
    YSignedTripleParameters();
    YParameterInt m_First;
    YParameterInt m_Second;
    YParameterSigned m_Third;
};
