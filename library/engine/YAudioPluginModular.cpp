#include "engine/YAudioPluginModular.h"

#include "engine/YPassThroughModule.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YLockWait.h"
#include "io/YDataTreeNode.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

// ---- YParameterBank -------------------------------------------------------------------------

YString YParameterBank::NormalizedToText(double x) const { return Value().FormatInteger(ValueOf(x) + 1); }

double YParameterBank::TextToNormalized(const YString& text) const
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    int64_t v = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - u'0'), INT32_MAX);
    return Value().ValueToNormalized(double((negative ? -v : v) - 1));
}

// ---- Processor ------------------------------------------------------------------------------

YAudioPluginModular::Processor::Processor(YAudioPluginModular& owner, const YModuleType& type, const YString& fullName)
{
    m_ModularOwner = &owner;
    m_Type = &type;
    m_TypeInputCount = type.InputCount;
    m_TypeOutputCount = type.OutputCount;
    // A factory returns an instance or throws; a null one is a fault of the type's table.
    std::unique_ptr<YAudioPlugin> plugin = type.Factory ? type.Factory(YAudioPluginDescriptor{owner.GetModule(), owner.GetName(), owner.GetSubName()}) : nullptr;
    if (!plugin) throw YException(YFormat(YString("Module type {0} could not create its module.")).AddString(type.Name));
    Initialize(owner, type.ShortId, fullName, type.Name, std::move(plugin));

    Routing& r = m_Routing;
    r.InputCount = type.InputCount < 0 ? -type.InputCount : type.InputCount;
    r.ActiveInputCount = type.InputCount;
    r.OutputCount = type.OutputCount < 0 ? -type.OutputCount : type.OutputCount;
    r.ActiveOutputCount = type.OutputCount;
    r.EnableMIDIInput = type.EnableMIDIInput ? 1 : 0;
    const size_t buses = size_t(owner.GetBusCount());
    r.InputIndex.assign(std::max(buses, size_t(r.InputCount)), -1);
    r.InputSteal.assign(r.InputIndex.size(), 0);
    r.OutputIndex.assign(std::max(buses, size_t(r.OutputCount)), -1);

    GetEnabled().Register(nullptr, "Enabled", "~", YString(), true, 0, false);
    GetEnabled().m_ValueChangedEvent.Connect(&owner, &YAudioPluginModular::OnProcessorEnabledChanged);
    m_Bank.Register(nullptr, "Bank", "~", YString(), 0);
    m_Bank.Value().SetRange(0, 1);
    m_Bank.m_ValueChangedEvent.Connect(this, &Processor::OnBankParameterChanged);

    if (type.InputCount == 0) GetPlugin()->SetBusCounts(0, GetPlugin()->GetOutputBusCount());
    // The module's MIDI input asks this slot about every event, and follows the slot's MIDI
    // settings from the start (the chain rebuild hands them over again).
    GetPlugin()->SetEventFilter(this);
    ApplyMIDIInput();
}

YAudioPluginModular::Processor::~Processor()
{
    if (YAudioPlugin* hosted = GetPlugin()) hosted->SetEventFilter(nullptr);
}

void YAudioPluginModular::Processor::SetMeterWatched(int32_t which, bool on)
{
    const uint8_t bit = uint8_t(1u << which);
    if (on)
        m_WatchedMeters.fetch_or(bit, std::memory_order_relaxed);
    else
        m_WatchedMeters.fetch_and(uint8_t(~bit), std::memory_order_relaxed);
}

bool YAudioPluginModular::Processor::PassesThroughUnchanged() const
{
    auto* standIn = dynamic_cast<YPassThroughModule*>(GetPlugin());
    return standIn && standIn->PassesUnchanged();
}

void YAudioPluginModular::Processor::RegisterParameters(YAutomationList& list, const YString& prefix)
{
    Effect::RegisterParameters(list, prefix);
    list.AddAutomationParameter(GetEnabled(), prefix);
    list.AddAutomationParameter(m_Bank, prefix);
}

void YAudioPluginModular::Processor::AssignBuses(int32_t defaultBus)
{
    Routing& r = m_Routing;
    const int32_t buses = m_ModularOwner->GetBusCount();
    r.MaskOut = 0;
    r.PedalState[0] = r.PedalState[1] = 0;
    if (m_TypeInputCount < 0)
    {
        r.InputCount = 0;
        for (int32_t b = 0; b < buses; ++b)
        {
            if (!(r.MaskIn & (uint64_t(1) << b))) continue;
            if (size_t(r.InputCount) >= r.InputIndex.size())
            {
                r.InputIndex.push_back(-1);
                r.InputSteal.push_back(0);
            }
            r.InputIndex[size_t(r.InputCount)] = b;
            r.InputSteal[size_t(r.InputCount)] = (r.MaskInSteal & (uint64_t(1) << b)) ? 1 : 0;
            ++r.InputCount;
        }
        GetPlugin()->SetBusCounts(r.InputCount, GetPlugin()->GetOutputBusCount());
    }
    else
    {
        r.MaskIn = 0;
        r.MaskInSteal = 0;
        int32_t firstBus = defaultBus;
        for (int32_t k = 0; k < r.InputCount; ++k)
        {
            int32_t bus = r.InputIndex[size_t(k)];
            // Of two fixed inputs, a second one left at -1 shares the first one's bus.
            if (k == 1 && m_TypeInputCount == 2 && bus == -1)
                bus = firstBus;
            else if (bus < 0 || bus >= buses)
                bus = defaultBus;
            if (k == 0) firstBus = bus;
            r.MaskIn |= uint64_t(1) << bus;
            if (r.InputSteal[size_t(k)]) r.MaskInSteal |= uint64_t(1) << bus;
        }
    }
    int32_t bus = defaultBus;
    if (r.OutputIndex.size() < size_t(r.OutputCount)) r.OutputIndex.resize(size_t(r.OutputCount), -1);
    for (int32_t k = 0; k < r.OutputCount; ++k)
    {
        r.OutputIndex[size_t(k)] = bus;
        r.MaskOut |= uint64_t(1) << bus;
        if (++bus >= buses) bus = 0;
    }
    GetPlugin()->SetBusCounts(GetPlugin()->GetInputBusCount(), r.OutputCount);
}

void YAudioPluginModular::Processor::EnsureBanks(bool truncate)
{
    m_Bank.Value().SetRange(0, m_BankCount < 3 ? 1 : m_BankCount - 1);
    m_CurrentBank = std::clamp(m_CurrentBank, 0, m_BankCount - 1);
    while (int32_t(m_Banks.size()) < m_BankCount) m_Banks.push_back(std::make_unique<YDataTreeNode>(YString("Bank")));
    if (truncate) TruncateBanks(m_BankCount, false);
}

void YAudioPluginModular::Processor::TruncateBanks(int32_t count, bool detachOnly)
{
    if (int32_t(m_Banks.size()) < count) return;
    const size_t keep = size_t(std::max(count, 0));
    if (detachOnly)
        for (size_t i = keep; i < m_Banks.size(); ++i) (void)m_Banks[i].release();
    m_Banks.resize(keep);
    m_Banks.shrink_to_fit();
}

void YAudioPluginModular::Processor::OnBankParameterChanged(const YEventValue&)
{
    EnsureBanks(false);
    const int32_t value = m_Bank.Value().Get();
    if (m_BankCount >= 2 && value != m_CurrentBank)
    {
        m_CurrentBank = value;
        SwitchBank();
    }
}

// ---- YAudioPluginModular --------------------------------------------------------------------

YAudioPluginModular::YAudioPluginModular(const YAudioPluginDescriptor& descriptor) : YAudioPluginModuleHost(descriptor)
{
    m_OutputEnabled.assign(size_t(m_BusCount), 1);
    // The engine takes MIDI input: it hands the events to the slots whose MIDI input is on.
    SetTakesMIDIInput(true);
}

YAudioPluginModular::~YAudioPluginModular()
{
    // The worker's rebuild reaches this level: it stops before any of it goes.
    StopDeferredWorker();
}

void YAudioPluginModular::SetBusCount(int32_t count)
{
    if (count < 1 || count > kMaxBusCount) throw YException(YString("Bus count out of range."), YException::kInvalidArgument);
    m_BusCount = count;
}

YAudioPluginModular::Processor* YAudioPluginModular::GetSlot(Cell cell) const
{
    if (cell.row < 0 || cell.row >= int32_t(m_Slots.size())) return nullptr;
    const auto& row = m_Slots[size_t(cell.row)];
    if (cell.column < 0 || cell.column >= int32_t(row.size())) return nullptr;
    return row[size_t(cell.column)];
}

YString YAudioPluginModular::MakeUniqueName(const YString& base) const
{
    for (int64_t n = 1;; ++n)
    {
        YString candidate = base;
        candidate.Append(u' ');
        candidate.Append(YString::FromInteger(n));
        bool taken = false;
        for (int32_t i = 0; i < GetEffectCount() && !taken; ++i)
            taken = GetEffect(i).GetFullName().CompareNoCase(candidate) == 0;
        if (!taken) return candidate;
    }
}

YAudioPluginModular::Processor& YAudioPluginModular::CreateProcessor(Cell cell, const YModuleType& type)
{
    if (cell.row < 0 || cell.row >= int32_t(m_Slots.size()) || cell.column < 0 ||
        cell.column >= int32_t(m_Slots[size_t(cell.row)].size()))
        throw YException(YString("Grid cell out of range."), YException::kInvalidArgument);

    YAudioPlugin* root = GetRoot();
    auto* rootWithFX = dynamic_cast<YAudioPluginWithFX*>(root);
    std::atomic<int32_t>& counter = (rootWithFX ? rootWithFX : this)->GetAutomationCounter();
    counter.fetch_add(1);
    struct CounterRelease
    {
        std::atomic<int32_t>& c;
        ~CounterRelease()
        {
            int32_t v = c.load();
            while (v > 0 && !c.compare_exchange_weak(v, v - 1)) {}
        }
    } release{counter};
    YLock automation((rootWithFX ? rootWithFX : this)->GetAutomationLock(), true);
    YLock processing(root->GetProcessingLock(), true, kExclusive);
    YLock block(root->GetBlockLock(), true, kExclusive);

    Processor*& slot = m_Slots[size_t(cell.row)][size_t(cell.column)];
    if (slot)
    {
        Processor* old = slot;
        slot = nullptr;
        DeleteEffect(old);
    }
    auto made = std::make_unique<Processor>(*this, type, MakeUniqueName(type.DisplayName));
    Processor* result = made.get();
    AppendEffect(std::move(made));
    slot = result;
    return *result;
}

YAudioPluginModular::Processor& YAudioPluginModular::FindProcessor(const YString& fullName) const
{
    for (int32_t i = 0; i < GetEffectCount(); ++i)
        if (GetEffect(i).GetFullName().CompareNoCase(fullName) == 0)
            if (auto* processor = dynamic_cast<Processor*>(&GetEffect(i))) return *processor;
    throw YException(YFormat(YString("Module with id {0} has not been found.")).AddString(fullName));
}

void YAudioPluginModular::AddLoadMessage(const YString& message, const YString& title)
{
    // Collected on the root engine, where the whole tree's load shows its messages.
    YAudioPluginModular* holder = this;
    for (YAudioPlugin* p = GetOuter(); p; p = p->GetOuter())
        if (auto* modular = dynamic_cast<YAudioPluginModular*>(p)) holder = modular;
    if (!holder->m_LoadMessages.IsEmpty())
        holder->m_LoadMessages.Append(YString("\n\n"));
    else
        holder->m_LoadTitle = title;
    holder->m_LoadMessages.Append(message);
}

void YAudioPluginModular::ClearChain()
{
    m_ChainEntries.clear();
    m_Sends.clear();
    for (auto& row : m_Slots) std::fill(row.begin(), row.end(), nullptr);
    DeleteEffects();
}

void YAudioPluginModular::RebuildChainLocked(RebuildMode mode)
{
    YAudioPlugin* root = GetRoot();
    const int32_t latency = m_Latency;
    {
        YLock processing(root->GetProcessingLock(), true, kExclusive);
        YLock block(root->GetBlockLock(), true, kExclusive);
        // A switch rebuild takes every switch made so far, so the pending mark clears only now
        // that the locks are held: until then the audio thread still runs the old plan.
        if (mode == RebuildMode::kSwitch) m_SwitchPending.store(false);
        RebuildChain(mode);
    }
    if (m_Latency == latency) return;
    // The outermost instance takes its new latency here (a bounce's audio thread included, which
    // may allocate); an inner engine's outer instance re-checks its own at its next block.
    if (root == this)
        ApplyLatencyChange();
    else
        OnLatencyChanged(false);
}

void YAudioPluginModular::OnProcessorEnabledChanged(const YEventValue&)
{
    if (YRealTimeScope::IsCurrentThread())
    {
        m_SwitchPending.store(true);
        if (RequestDeferredWork(kDeferredChainRebuild)) return;
        m_SwitchPending.store(false);
    }
    RebuildChainLocked(RebuildMode::kSwitch);
}

void YAudioPluginModular::RebuildSwitched()
{
    if (m_SwitchPending.load()) RebuildChainLocked(RebuildMode::kSwitch);
    for (int32_t i = 0; i < GetEffectCount(); ++i)
        if (auto* inner = dynamic_cast<YAudioPluginModular*>(GetEffect(i).GetPlugin())) inner->RebuildSwitched();
}

void YAudioPluginModular::RunDeferredWork(uint32_t bits)
{
    if (bits & kDeferredChainRebuild) YCatchConvention("YAudioPluginModular::RunDeferredWork", [&] { RebuildSwitched(); });
    YAudioPluginModuleHost::RunDeferredWork(bits);
}

void YAudioPluginModular::SizeBusBuffers(int32_t buses, int32_t channels, int32_t stride, int32_t length)
{
    const int32_t perBus = std::max(channels, stride);
    const size_t count = size_t(std::max(buses, 0)) * size_t(std::max(perBus, 0));
    m_BusBufferStride = std::max(perBus, 0);
    m_BusBuffers.resize(count);
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t c = 0; c < perBus; ++c)
        {
            auto& element = m_BusBuffers[size_t(b) * size_t(perBus) + size_t(c)];
            if (!element) element = std::make_unique<BusBuffer>();
            if (c < channels)
            {
                if (element->a.GetCount() < length) element->a.SetCount(length);
                if (element->b.GetCount() < length) element->b.SetCount(length);
            }
            else
            {
                element->a.SetCount(0);
                element->b.SetCount(0);
            }
        }
}

void YAudioPluginModular::RegisterParameters()
{
    YAudioPluginModuleHost::RegisterParameters();
    m_OutputEnabled.resize(size_t(m_BusCount), 1);
    // Shrinking drops cells without deleting their slots: Effects owns them.
    m_Slots.resize(size_t(m_BusCount));
    for (auto& row : m_Slots) row.resize(size_t(m_ColumnCount), nullptr);
}

void YAudioPluginModular::Setup_Locked()
{
    YAudioPluginModuleHost::Setup_Locked();
    SizeBusBuffers(m_BusCount, std::max(GetChannelCountInUse(), 2), GetChannelStride(),
                   std::max(GetEffectiveMaxBlockSize(), 1024));
    m_Scratch.assign(size_t(std::max(GetEffectiveMaxBlockSize(), 1024)), 0.0f);
    ReserveFeedbackBuffers(std::max(GetEffectiveMaxBlockSize(), 1024), std::max(GetChannelStride(), 2));
    RebuildChain(RebuildMode::kSetup);
}

void YAudioPluginModular::ProcessUpdate()
{
    try
    {
        YAudioPluginModuleHost::ProcessUpdate();
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YDebugLog(YFormat(YString("SYSTEM EXCEPTION! {0}")).AddString(YString("YAudioPluginModular::ProcessUpdate")).GetText());
    }
}

void YAudioPluginModular::Uninitialize()
{
    YAudioPluginModuleHost::Uninitialize();
    ClearChain();
}
