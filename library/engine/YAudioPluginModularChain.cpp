// The modular plug-in's processing plan and its audio road: the chain rebuild that turns the grid
// into chain entries, sends and latency stages, the block process that follows the plan, the
// latency stages and the feedback buses.
#include "engine/YAudioPluginModular.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdBlockMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <cstring>
#include <exception>

namespace
{
constexpr uint64_t Bit(int32_t b) { return uint64_t(1) << b; }

void Copy(const float* src, float* dst, int32_t n)
{
    if (n > 0 && src != dst) std::memmove(dst, src, size_t(n) * sizeof(float));
}

void Zero(float* dst, int32_t n)
{
    if (n > 0) std::memset(dst, 0, size_t(n) * sizeof(float));
}

void AddInto(const float* src, float* dst, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] += src[i];
}

int32_t RingCapacity(int32_t d)
{
    if (d < 3) return d;
    int32_t c = 1;
    while (c < d) c <<= 1;
    return c;
}
}  // namespace

// ---- feedback buses ---------------------------------------------------------------------------

bool YAudioPluginModular::YBusFeedbackBuffer::Prepare(YBusFeedbackBuffer& record, int32_t count, int32_t channelCount)
{
    if (record.sampleCount > count && record.channelCount == channelCount) return false;
    record.sampleCount = count;
    // The room was made at set-up (Reserve); growing here is only the fall-back of a block
    // longer than the set-up announced.
    channelCount = std::max(channelCount, 0);
    if (int32_t(record.channels.size()) < channelCount) record.channels.resize(size_t(channelCount));
    if (count > 0)
        for (int32_t c = 0; c < channelCount; ++c)
        {
            std::vector<float>& channel = record.channels[size_t(c)];
            if (int32_t(channel.size()) >= count) continue;
            if (int32_t(channel.capacity()) < count) channel.reserve(size_t(RingCapacity(count)));
            channel.resize(size_t(count));
        }
    record.channelCount = channelCount;
    return true;
}

void YAudioPluginModular::YBusFeedbackBuffer::Reserve(YBusFeedbackBuffer& record, int32_t count, int32_t channelCount)
{
    if (int32_t(record.channels.size()) < channelCount) record.channels.resize(size_t(channelCount));
    for (std::vector<float>& channel : record.channels)
        if (int32_t(channel.capacity()) < count) channel.reserve(size_t(RingCapacity(count)));
}

YAudioPluginModular::YBusFeedbackBuffer* YAudioPluginModular::GetFeedbackBuffers()
{
    YAudioPluginModular* holder = this;
    for (YAudioPlugin* p = GetOuter(); p; p = p->GetOuter())
        if (auto* modular = dynamic_cast<YAudioPluginModular*>(p)) holder = modular;
    return holder->m_FeedbackBuffers.get();
}

void YAudioPluginModular::ReserveFeedbackBuffers(int32_t count, int32_t channelCount)
{
    YAudioPluginModular* holder = this;
    for (YAudioPlugin* p = GetOuter(); p; p = p->GetOuter())
        if (auto* modular = dynamic_cast<YAudioPluginModular*>(p)) holder = modular;
    if (!holder->m_FeedbackBuffers) holder->m_FeedbackBuffers = std::make_unique<YBusFeedbackBuffer[]>(kFeedbackBusCount);
    for (int32_t f = 0; f < kFeedbackBusCount; ++f) YBusFeedbackBuffer::Reserve(holder->m_FeedbackBuffers[f], count, channelCount);
}

// ---- latency stage ----------------------------------------------------------------------------

void YAudioPluginModular::LatencyStage::Resize(int32_t buses, int32_t channels)
{
    m_Delays.assign(size_t(buses), 0);
    m_Sources.assign(size_t(buses), -1);
    m_Buffers.resize(size_t(buses));
    for (auto& row : m_Buffers) row.assign(size_t(std::max(channels, 0)), nullptr);
}

void YAudioPluginModular::LatencyStage::SetBus(int32_t bus, int32_t delay, int32_t source)
{
    m_Delays[size_t(bus)] = delay;
    m_Sources[size_t(bus)] = source;
}

void YAudioPluginModular::LatencyStage::EnsureDelayLines(int32_t buses, int32_t channels)
{
    const size_t lines = size_t(std::max(channels, 0));
    if (m_Lines.size() != size_t(buses)) m_Lines.resize(size_t(std::max(buses, 0)));
    for (auto& row : m_Lines)
        if (row.size() != lines) row.resize(lines);
}

const YAudioPluginModular::LatencyStage::DelayLine* YAudioPluginModular::LatencyStage::GetLine(int32_t bus, int32_t channel) const
{
    if (bus < 0 || size_t(bus) >= m_Lines.size() || channel < 0 || size_t(channel) >= m_Lines[size_t(bus)].size()) return nullptr;
    return &m_Lines[size_t(bus)][size_t(channel)];
}

void YAudioPluginModular::LatencyStage::ResetLine(DelayLine& line, int32_t d)
{
    if (line.delay == d && line.length == d && line.capacity >= d) return;
    const int32_t wanted = RingCapacity(d);
    if (line.capacity != wanted || int32_t(line.ring.size()) < wanted)
    {
        line.ring.assign(size_t(wanted), 0.0f);
        line.ring.shrink_to_fit();
        line.capacity = wanted;
    }
    line.length = d;
    Zero(line.ring.data(), d);
    line.delay = d;
    line.requestedDelay = d;
    line.position = 0;
}

void YAudioPluginModular::LatencyStage::Delay(DelayLine& line, float* buffer, int32_t count)
{
    const int32_t d = line.length;
    if (d <= 0) return;
    // The block and the ring trade places piece by piece (up to the ring's end, through a stack
    // piece): the same samples as one exchange per sample, in block copies.
    constexpr int32_t kPiece = 256;
    float held[kPiece];
    float* ring = line.ring.data();
    int32_t pos = line.position;
    for (int32_t i = 0; i < count;)
    {
        const int32_t n = std::min({count - i, d - pos, kPiece});
        std::memcpy(held, ring + pos, sizeof(float) * size_t(n));
        std::memcpy(ring + pos, buffer + i, sizeof(float) * size_t(n));
        std::memcpy(buffer + i, held, sizeof(float) * size_t(n));
        i += n;
        pos += n;
        if (pos >= d) pos = 0;
    }
    line.position = pos;
}

void YAudioPluginModular::LatencyStage::Prepare(int32_t channels)
{
    const int32_t buses = GetBusCount();
    EnsureDelayLines(buses, channels);
    for (int32_t b = 0; b < buses; ++b)
    {
        if (m_Delays[size_t(b)] <= 0) continue;
        for (int32_t j = 0; j < channels; ++j) ResetLine(m_Lines[size_t(b)][size_t(j)], m_Delays[size_t(b)]);
    }
}

void YAudioPluginModular::LatencyStage::Process(const BlockContext& context)
{
    const int32_t buses = GetBusCount();
    const int32_t channels = context.channels;
    for (int32_t b = 0; b < buses; ++b)
    {
        const auto& buffers = m_Buffers[size_t(b)];
        const int32_t d = m_Delays[size_t(b)];
        if (buffers.empty() || !buffers[0] || d <= 0) continue;
        const int32_t usable = std::min<int32_t>(channels, int32_t(buffers.size()));
        const int32_t s = m_Sources[size_t(b)];
        if (s >= 0 && context.inputs)
            for (int32_t j = 0; j < usable; ++j)
                if (const float* in = context.inputs[s * context.stride + j]) Copy(in, buffers[size_t(j)], context.count);
        EnsureDelayLines(buses, std::max(channels, 0));
        for (int32_t j = 0; j < usable; ++j)
        {
            DelayLine& line = m_Lines[size_t(b)][size_t(j)];
            ResetLine(line, d);
            if (buffers[size_t(j)]) Delay(line, buffers[size_t(j)], context.count);
        }
    }
}

// ---- the chain rebuild ------------------------------------------------------------------------

float* YAudioPluginModular::GetBusBufferData(int32_t bus, int32_t channel, int32_t selector)
{
    const size_t index = size_t(bus) * size_t(m_BusBufferStride) + size_t(channel);
    if (channel >= m_BusBufferStride || index >= m_BusBuffers.size()) return nullptr;
    BusBuffer& element = *m_BusBuffers[index];
    YAlignedArrayT<float>& buffer = selector ? element.b : element.a;
    return buffer.GetCount() > 0 ? buffer.GetData() : nullptr;
}

int32_t YAudioPluginModular::InputBusOfRow(int32_t row) const
{
    const int32_t inputs = GetInputBusCount();
    if (inputs == 2) return row == 3 ? 1 : 0;
    if (inputs > 2) return row % inputs;
    return 0;
}

void YAudioPluginModular::BackwardPass(uint64_t top)
{
    const int32_t columns = m_ColumnCount;
    const int32_t buses = std::min<int32_t>(m_BusCount, int32_t(m_Slots.size()));
    m_NeededBuses[size_t(columns)] = top;
    m_StolenBuses[size_t(columns)] = 0;
    m_ProducedBuses[size_t(columns)] = 0;
    for (int32_t c = columns - 1; c >= 0; --c)
    {
        const uint64_t N = m_NeededBuses[size_t(c) + 1];
        uint64_t needed = 0, stolen = 0, produced = 0;
        for (int32_t r = 0; r < buses; ++r)
        {
            Processor* slot = GetSlot({r, c});
            if (slot && slot->m_Active)
            {
                slot->AssignBuses(r);
                const Routing& routing = slot->GetRouting();
                if (routing.MaskOut & N)
                {
                    needed |= routing.MaskIn;
                    stolen |= routing.MaskInSteal;
                    produced |= routing.MaskOut;
                }
            }
            else if (N & Bit(r))
                needed |= Bit(r);
        }
        m_NeededBuses[size_t(c)] = needed;
        m_StolenBuses[size_t(c)] = stolen;
        m_ProducedBuses[size_t(c)] = produced;
    }
}

void YAudioPluginModular::RebuildChain(RebuildMode mode)
{
    if (m_BusBuffers.empty()) return;
    int32_t expected = 0;
    if (!m_RebuildGuard.compare_exchange_strong(expected, 1)) return;
    struct GuardRelease
    {
        std::atomic<int32_t>& g;
        ~GuardRelease() { g.store(0); }
    } guardRelease{m_RebuildGuard};

    YLock processing(GetProcessingLock(), true, kExclusive);
    YLock block(GetBlockLock(), true, kExclusive);

    // The plug-in's own set-up runs before the plan is made: it may resize the routing buffers,
    // which would leave a plan made before it pointing at freed memory. A rebuild it triggers
    // finds the guard set and does nothing.
    if (mode == RebuildMode::kFull) Setup();

    const bool full = mode == RebuildMode::kFull;
    const int32_t buses = std::min<int32_t>(m_BusCount, int32_t(m_Slots.size()));
    const int32_t columns = m_ColumnCount;
    const int32_t T = GetChannelStride();
    const int32_t C = std::max(GetChannelCountInUse(), 1);
    const int32_t bufferChannels = m_BusBufferStride;
    const int32_t inputBuses = GetInputBusCount();

    // 4. Discard the old plan, keeping its latency stages' delay lines by column (and, for a
    // switch, which slots ran in it).
    std::vector<const Processor*> running;
    if (mode == RebuildMode::kSwitch)
        for (const auto& entry : m_ChainEntries) running.push_back(entry->slot);
    std::vector<std::unique_ptr<LatencyStage>> previousStages(size_t(std::max(columns, 0)));
    for (auto& entry : m_ChainEntries)
        if (entry->latencyStage && entry->latencyStage->GetColumn() >= 0 && entry->latencyStage->GetColumn() < columns)
            previousStages[size_t(entry->latencyStage->GetColumn())] = std::move(entry->latencyStage);
    m_ChainEntries.clear();
    m_Sends.clear();
    m_Sends.shrink_to_fit();
    m_DirectThrough.assign(size_t(std::max(m_BusCount, 1)), 0);

    // 5. Which slots take part.
    bool anyActive = false;
    for (int32_t i = 0; i < GetEffectCount(); ++i)
        if (auto* slot = dynamic_cast<Processor*>(&GetEffect(i)))
        {
            slot->m_Active = slot->GetEnabled().Get() ? 1 : 0;
            anyActive = anyActive || slot->m_Active;
        }
    if (!anyActive)
    {
        std::fill(m_DirectThrough.begin(), m_DirectThrough.end(), uint8_t(1));
        m_Latency = 0;
        m_ClearOutputs = 0;
        return;
    }

    // 6. Backward pass.
    m_NeededBuses.assign(size_t(columns) + 1, 0);
    m_StolenBuses.assign(size_t(columns) + 1, 0);
    m_ProducedBuses.assign(size_t(columns) + 1, 0);
    uint64_t outputs = 0;
    for (int32_t r = 0; r < buses && r < int32_t(m_OutputEnabled.size()); ++r)
        if (m_OutputEnabled[size_t(r)]) outputs |= Bit(r);
    BackwardPass(outputs);

    // 7. Without an input bus, slots that would read a bus nobody wrote are left out.
    if (inputBuses < 1)
    {
        uint64_t R = 0, A = 0;
        for (int32_t c = 0; c < columns; ++c)
        {
            for (int32_t r = 0; r < buses; ++r)
            {
                Processor* slot = GetSlot({r, c});
                if (!slot || !slot->m_Active) continue;
                const Routing& routing = slot->GetRouting();
                if ((routing.MaskIn & ~A) || (routing.MaskIn == 0 && slot->m_TypeInputCount != 0))
                {
                    slot->m_Active = 0;
                    R &= ~routing.MaskOut;
                }
                else
                    R |= routing.MaskOut;
            }
            m_NeededBuses[size_t(c) + 1] &= R;
            A = R;
        }
        BackwardPass(m_NeededBuses[size_t(columns)]);
    }

    // 8. Working state, one element per bus.
    struct Source
    {
        int32_t row = 0;
        int32_t column = -1;
    };
    std::array<Source, kMaxBusCount> sources{};
    std::array<int32_t, kMaxBusCount> selectors{};
    std::array<int32_t, kMaxBusCount> busLatency{};
    std::array<ChainEntry*, kMaxBusCount> lastWriter{};
    std::array<int32_t, kMaxBusCount> lastWriterOutput{};
    std::array<uint8_t, kMaxBusCount> readAfterWrite{};
    {
        std::array<int32_t, kMaxBusCount> startRow;
        startRow.fill(-1);
        startRow[0] = 0;
        const int32_t names = std::max<int32_t>(int32_t(m_InputBusNames.size()), 1);
        for (int32_t k = 1; k < names; ++k)
        {
            int32_t g = 0;
            if (inputBuses >= 3)
                g = k < inputBuses ? k : 0;
            else if (inputBuses == 2)
                g = 3;
            if (g < buses) startRow[size_t(g)] = g;
        }
        for (int32_t b = 1; b < buses; ++b)
            if (startRow[size_t(b)] < 0) startRow[size_t(b)] = startRow[size_t(b) - 1];
        for (int32_t b = 0; b < buses; ++b) sources[size_t(b)] = {startRow[size_t(b)], -1};
    }

    // 9. Columns.
    int32_t total = 0;
    for (int32_t c = 0; c < columns; ++c)
    {
        const uint64_t have = m_NeededBuses[size_t(c)];
        const uint64_t need = m_NeededBuses[size_t(c) + 1];
        m_ProducedBuses[size_t(c)] = 0;
        busLatency.fill(0);
        int32_t columnLatency = 0;
        auto next = sources;
        ChainEntry* lastOfColumn = nullptr;
        for (int32_t r = 0; r < buses; ++r)
        {
            Processor* slot = GetSlot({r, c});
            if (!slot || !slot->m_Active) continue;
            Routing& routing = slot->m_Routing;
            if (!(routing.MaskOut & need)) continue;
            if ((routing.MaskIn & have) == 0 && slot->m_TypeInputCount != 0) continue;

            m_ProducedBuses[size_t(c)] |= routing.MaskOut;
            auto made = std::make_unique<ChainEntry>();
            ChainEntry& entry = *made;
            m_ChainEntries.push_back(std::move(made));
            lastOfColumn = &entry;
            entry.plugin = this;
            entry.slot = slot;
            if (full || (mode == RebuildMode::kSwitch && std::find(running.begin(), running.end(), slot) == running.end()))
                slot->Setup();
            entry.copyThrough = m_CopyThroughStandIns && slot->PassesThroughUnchanged();

            YAudioPlugin* hosted = slot->GetPlugin();
            const int32_t latency = m_LatencyCompensation && hosted ? std::max(hosted->GetHostLatency(), 0) : 0;
            slot->m_SlotLatency = latency;
            columnLatency = std::max(columnLatency, latency);

            const int32_t inputCount = routing.InputCount;
            const int32_t outputCount = routing.OutputCount;
            entry.inputs.assign(size_t(inputCount) * size_t(T), nullptr);
            entry.InputRoute.assign(entry.inputs.size(), -1);
            entry.inputBufferPositions.assign(size_t(inputCount), -1);
            entry.inputBufferSelectors.assign(size_t(inputCount), 0);
            entry.outputs.assign(size_t(outputCount) * size_t(T), nullptr);
            entry.OutputRoute.assign(entry.outputs.size(), -1);
            entry.outputBufferPositions.assign(size_t(outputCount), -1);
            entry.outputBufferSelectors.assign(size_t(outputCount), 0);
            entry.inputCountPassed = inputCount;

            int32_t previous = r;
            for (int32_t i = 0; i < inputCount; ++i)
            {
                int32_t b = i < int32_t(routing.InputIndex.size()) ? routing.InputIndex[size_t(i)] : -1;
                if (b < 0) b = (slot->m_TypeInputCount == 2 && i >= 1) ? previous : r;
                if (b >= buses) b = r;
                previous = b;
                if (sources[size_t(b)].column == -1)
                {
                    const int32_t q = InputBusOfRow(sources[size_t(b)].row);
                    for (int32_t ch = 0; ch < C && ch < T; ++ch) entry.InputRoute[size_t(i * T + ch)] = q * T + ch;
                }
                else
                {
                    readAfterWrite[size_t(b)] = 1;
                    const int32_t sel = selectors[size_t(b)];
                    for (int32_t ch = 0; ch < T && ch < bufferChannels; ++ch)
                        entry.inputs[size_t(i * T + ch)] = GetBusBufferData(b, ch, sel);
                    entry.inputBufferPositions[size_t(i)] = b * T;
                    entry.inputBufferSelectors[size_t(i)] = sel;
                }
            }
            routing.ActiveInputCount = inputCount;

            for (int32_t k = 0; k < outputCount; ++k)
            {
                int32_t o = k < int32_t(routing.OutputIndex.size()) ? routing.OutputIndex[size_t(k)] : -1;
                if (o < 0 || o >= buses) o = r;
                const int32_t sel = 1 - selectors[size_t(o)];
                for (int32_t ch = 0; ch < T && ch < bufferChannels; ++ch)
                    entry.outputs[size_t(k * T + ch)] = GetBusBufferData(o, ch, sel);
                entry.outputBufferPositions[size_t(k)] = o * T;
                entry.outputBufferSelectors[size_t(k)] = sel;
                busLatency[size_t(o)] = latency;
                lastWriter[size_t(o)] = &entry;
                lastWriterOutput[size_t(o)] = k;
                readAfterWrite[size_t(o)] = 0;
            }
            routing.ActiveOutputCount = outputCount;

            // The module's MIDI input follows the slot's MIDI settings.
            slot->ApplyMIDIInput();

            for (int32_t o = 0; o < buses; ++o)
                if (routing.MaskOut & Bit(o)) next[size_t(o)] = {o, c};
        }

        for (int32_t b = 0; b < buses; ++b)
            if (m_ProducedBuses[size_t(c)] & Bit(b)) selectors[size_t(b)] ^= 1;

        if (columnLatency > 0 && lastOfColumn)
        {
            auto stage = std::make_unique<LatencyStage>();
            stage->SetColumn(c);
            if (previousStages[size_t(c)]) stage->TakeDelayLines(*previousStages[size_t(c)]);
            stage->Resize(buses, bufferChannels);
            for (int32_t b = 0; b < buses; ++b)
            {
                int32_t source = -1;
                if (next[size_t(b)].column < 0)
                {
                    source = inputBuses > 0 ? InputBusOfRow(b) : -1;
                    next[size_t(b)] = {b, c};
                }
                stage->SetBus(b, columnLatency - busLatency[size_t(b)], source);
                for (int32_t ch = 0; ch < bufferChannels; ++ch) stage->SetChannelBuffer(b, ch, GetBusBufferData(b, ch, selectors[size_t(b)]));
            }
            // The delay lines get their rings here, so that the audio thread allocates nothing.
            stage->Prepare(C);
            lastOfColumn->latencyStage = std::move(stage);
            total += columnLatency;
        }
        m_NeededBuses[size_t(c) + 1] = ((have & ~m_StolenBuses[size_t(c)]) | m_ProducedBuses[size_t(c)]) & need;
        sources = next;
    }

    // 10, 11. The outputs.
    const uint64_t used = m_NeededBuses[size_t(columns)];
    const int32_t outputBuses = GetOutputBusCount();
    if (outputBuses == 1)
    {
        bool direct = false;
        for (int32_t b = 0; b < buses; ++b)
        {
            if (!(used & Bit(b))) continue;
            if (b != 0 && !lastWriter[size_t(b)]) continue;
            if (total > 0 || direct || readAfterWrite[size_t(b)])
            {
                const int32_t row = sources[size_t(b)].row;
                m_Sends.push_back({row, selectors[size_t(row)], b});
                continue;
            }
            direct = true;
            if (b == 0 && !lastWriter[0])
            {
                if (inputBuses > 0) m_DirectThrough[0] = 1;
            }
            else
            {
                ChainEntry& writer = *lastWriter[size_t(b)];
                const int32_t k = lastWriterOutput[size_t(b)];
                for (int32_t ch = 0; ch < C && ch < T; ++ch) writer.OutputRoute[size_t(k * T + ch)] = ch;
            }
        }
    }
    else
    {
        for (int32_t b = 0; b < buses; ++b)
        {
            if (!(used & Bit(b)) || sources[size_t(b)].column < 0 || !lastWriter[size_t(b)]) continue;
            if (total > 0 || readAfterWrite[size_t(b)])
                m_Sends.push_back({b, selectors[size_t(b)], b});
            else
            {
                ChainEntry& writer = *lastWriter[size_t(b)];
                const int32_t k = lastWriterOutput[size_t(b)];
                for (int32_t ch = 0; ch < C && ch < T; ++ch) writer.OutputRoute[size_t(k * T + ch)] = b * T + ch;
            }
        }
    }

    // 12.
    m_Latency = total;
    m_ClearOutputs = total > 0 ? 1 : 0;
}

int32_t YAudioPluginModular::GetProcessingPeriod()
{
    constexpr int64_t kLargest = 65536;
    int64_t period = 1;
    for (const auto& entry : m_ChainEntries)
        if (YAudioPlugin* hosted = entry->slot ? entry->slot->GetPlugin() : nullptr)
            period = std::min(std::lcm(period, int64_t(std::max(hosted->GetProcessingPeriod(), 1))), kLargest);
    return int32_t(period);
}

bool YAudioPluginModular::RefreshLatency()
{
    try
    {
        YLockable* lock = GetProcessingLock();
        if (lock && !lock->Lock(false, kExclusive, false)) return false;
        struct Release
        {
            YLockable* l;
            ~Release()
            {
                if (l) l->Unlock(kExclusive);
            }
        } release{lock};
        const int32_t latency = m_Latency;
        {
            YLock processing(GetProcessingLock(), true, kExclusive);
            YLock block(GetBlockLock(), true, kExclusive);
            RebuildChain(RebuildMode::kSetup);
        }
        if (m_Latency != latency) FireInstanceEvent(kEventLatencyChanged, 0);
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

// ---- the block process ------------------------------------------------------------------------

void YAudioPluginModular::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t T = GetChannelStride();
    const int32_t C = std::max(GetChannelCountInUse(), 1);
    const int32_t outputBuses = GetOutputBusCount();
    const int32_t inputBuses = GetInputBusCount();
    auto channel = [T](float** array, int32_t bus, int32_t ch) { return array ? array[bus * T + ch] : nullptr; };
    auto copyBus = [&](int32_t from, int32_t to) {
        for (int32_t ch = 0; ch < C; ++ch)
        {
            float* dst = channel(outputs, to, ch);
            if (!dst) continue;
            if (const float* src = channel(inputs, from, ch))
                Copy(src, dst, count);
            else
                Zero(dst, count);
        }
    };
    auto clearBus = [&](int32_t bus) {
        for (int32_t ch = 0; ch < C; ++ch)
            if (float* dst = channel(outputs, bus, ch)) Zero(dst, count);
    };

    if (GetEffectCount() == 0)
    {
        for (int32_t b = 0; b < outputBuses; ++b)
        {
            if (b < inputBuses)
                copyBus(b, b);
            else
                clearBus(b);
        }
        return;
    }
    if (!m_DirectThrough.empty() && m_DirectThrough[0])
    {
        if (inputBuses > 0) copyBus(0, 0);
    }
    else if (m_ChainEntries.empty())
    {
        for (int32_t b = 0; b < outputBuses; ++b) clearBus(b);
        return;
    }

    BlockContext context;
    context.plugin = this;
    context.inputs = inputs;
    context.outputs = outputs;
    context.count = count;
    context.channels = C;
    context.stride = T;
    for (auto& entry : m_ChainEntries) entry->slot->Process(*entry, context);

    if (m_ClearOutputs) clearBus(0);
    for (const Send& send : m_Sends)
    {
        const int32_t to = outputBuses > 0 ? send.outputBus % outputBuses : 0;
        for (int32_t ch = 0; ch < C; ++ch)
        {
            const float* src = GetBusBufferData(send.bus, ch, send.buffer);
            float* dst = channel(outputs, to, ch);
            if (src && dst) AddInto(src, dst, count);
        }
    }
}

void YAudioPluginModular::Processor::Process(ChainEntry& entry, const BlockContext& context)
{
    YAudioPlugin* hosted = GetPlugin();
    const bool bypassed = hosted && hosted->IsBypassed();
    if (bypassed && m_Routing.DWB) return;
    try
    {
        ProcessSteps(entry, context, bypassed);
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YDebugLog(YFormat(YString("SYSTEM EXCEPTION! {0}")).AddString(YString("YAudioPluginModular::Processor::Process plugin")).GetText());
    }
}

namespace
{
float Peak(float* const* channels, int32_t count, int32_t n)
{
    float peak = 0.0f;
    for (int32_t c = 0; c < count; ++c)
        if (const float* p = channels[c]) peak = std::max(peak, YSimdBlock::MaxAbs(p, n));
    return peak;
}
}  // namespace

void YAudioPluginModular::Processor::UpdateMeters(Meter linear, float peak)
{
    // Plain value stores: the audio thread fires no events; the editor polls the meters.
    m_MeterPeaks[linear == kMeterIn ? 0 : 1] = peak;
}

void YAudioPluginModular::Processor::ProcessSteps(ChainEntry& entry, const BlockContext& context, bool bypassed)
{
    YAudioPlugin* hosted = GetPlugin();
    const int32_t n = context.count;
    const int32_t C = context.channels;
    const int32_t T = context.stride;
    YAudioPluginModular& owner = *m_ModularOwner;

    // 2. Inputs.
    for (int32_t i = 0; i < m_Routing.ActiveInputCount && size_t(i * T) < entry.inputs.size(); ++i)
    {
        const int32_t base = i * T;
        const int32_t route = entry.InputRoute[size_t(base)];
        if (C == 1)
        {
            if (route >= 0)
            {
                float* in = context.inputs ? context.inputs[route] : nullptr;
                entry.inputs[size_t(base)] = in;
                if (T > 1) entry.inputs[size_t(base) + 1] = in;
            }
            else if (T > 1)
                entry.inputs[size_t(base) + 1] = entry.inputs[size_t(base)];
        }
        else if (route >= 0)
            for (int32_t c = 0; c < C && c < T; ++c)
                entry.inputs[size_t(base + c)] = context.inputs ? context.inputs[entry.InputRoute[size_t(base + c)]] : nullptr;
    }
    // 3. Outputs.
    for (int32_t k = 0; k < m_Routing.ActiveOutputCount && size_t(k * T) < entry.outputs.size(); ++k)
    {
        const int32_t base = k * T;
        const int32_t route = entry.OutputRoute[size_t(base)];
        if (route < 0) continue;
        for (int32_t c = 0; c < C && c < T; ++c) entry.outputs[size_t(base + c)] = context.outputs[entry.OutputRoute[size_t(base + c)]];
        if (C == 1 && T > 1 && hosted->GetChannelCountInUse() > 1)
            entry.outputs[size_t(base) + 1] = int32_t(owner.m_Scratch.size()) >= n ? owner.m_Scratch.data() : entry.outputs[size_t(base)];
    }
    const bool passesInputs = m_Routing.ActiveInputCount > 0 && !entry.inputs.empty();
    const bool meters = owner.AreMetersEnabled();
    // 4. Input meters, when something reads them.
    if (!bypassed && passesInputs && meters && IsMeterWatched(0) && entry.inputs[0])
        UpdateMeters(kMeterIn, Peak(entry.inputs.data(), std::min<int32_t>(C, T), n));
    // 5. The hosted instance behind its own gate, or the stand-in's copies (none when muted).
    if (!entry.copyThrough)
        hosted->ProcessAudio_Gate(passesInputs ? entry.inputs.data() : nullptr, entry.outputs.data(), n, &owner.GetTransport());
    else if (!m_Routing.Mute)
        CopyThrough(entry, context);
    // 6. Mute.
    if (m_Routing.Mute)
        for (int32_t k = 0; k < m_Routing.ActiveOutputCount; ++k)
            for (int32_t c = 0; c < C && c < T; ++c)
                if (float* out = entry.outputs[size_t(k * T + c)]) Zero(out, n);
    // 7. Output meters, when something reads them.
    if (!bypassed && meters && IsMeterWatched(1) && !entry.outputs.empty() && entry.outputs[0])
        UpdateMeters(kMeterOut, Peak(entry.outputs.data(), std::min<int32_t>(C, T), n));
    // 8. Feedback: only output 0's channels.
    const int32_t f = m_Routing.FeedbackChannel;
    if (f >= 0 && f < kFeedbackBusCount && !entry.outputs.empty() && owner.GetFeedbackBuffers())
    {
        YBusFeedbackBuffer* records = owner.GetFeedbackBuffers();
        YBusFeedbackBuffer& record = records[f];
        const float gain = float(m_Routing.FeedbackGain);
        const bool overwrite = YBusFeedbackBuffer::Prepare(record, n, C);
        for (int32_t c = 0; c < C && c < T && c < record.channelCount; ++c)
        {
            const float* out = entry.outputs[size_t(c)];
            float* dst = record.channels[size_t(c)].data();
            if (!out || !dst) continue;
            if (overwrite)
                for (int32_t i = 0; i < n; ++i) dst[i] = out[i] * gain;
            else
                YSimdKernelTable::VecAddScaled(dst, out, n, gain);
        }
    }
    // 9. The entry's latency stage.
    if (entry.latencyStage) entry.latencyStage->Process(context);
}

void YAudioPluginModular::Processor::CopyThrough(ChainEntry& entry, const BlockContext& context)
{
    const int32_t n = context.count;
    const int32_t T = context.stride;
    const int32_t channels = std::min(context.channels, T);
    const bool passesInputs = m_Routing.ActiveInputCount > 0 && !entry.inputs.empty();
    for (int32_t k = 0; k < m_Routing.ActiveOutputCount && size_t((k + 1) * T) <= entry.outputs.size(); ++k)
        for (int32_t c = 0; c < channels; ++c)
        {
            float* out = entry.outputs[size_t(k * T + c)];
            if (!out) continue;
            const float* in = passesInputs && k < m_Routing.ActiveInputCount && size_t(k * T + c) < entry.inputs.size()
                                  ? entry.inputs[size_t(k * T + c)]
                                  : nullptr;
            if (in)
                Copy(in, out, n);
            else
                Zero(out, n);
        }
}
