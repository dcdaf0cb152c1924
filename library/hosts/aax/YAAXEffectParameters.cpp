#include "hosts/aax/YAAXEffectParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A switch's value above this is on.
constexpr double kSwitchThreshold = 0.5;
// The parameter chunk: per parameter one byte of id length, the id, the value as 8 bytes.
constexpr size_t kValueBytes = sizeof(double);
constexpr size_t kLongestChunkId = 255;
}  // namespace

YAAXEffectParameters::YAAXEffectParameters() = default;
YAAXEffectParameters::~YAAXEffectParameters() = default;

int32_t YAAXEffectParameters::Release()
{
    const int32_t count = m_References.fetch_sub(1) - 1;
    if (count == 0) delete this;
    return count;
}

Aax::Result YAAXEffectParameters::Initialize(Aax::IController* controller, Aax::IAutomationDelegate* automation)
{
    m_Controller = controller;
    m_Automation = automation;
    return EffectInit();
}

Aax::Result YAAXEffectParameters::Uninitialize()
{
    m_Controller = nullptr;
    m_Automation = nullptr;
    return Aax::kSuccess;
}

void YAAXEffectParameters::CopyText(const std::string& text, Aax::Text* out, int32_t length)
{
    if (!out) return;
    const size_t n = std::min({text.size(), size_t(std::max(length, 0)), size_t(Aax::Text::kRoom - 1)});
    std::memcpy(out->chars, text.data(), n);
    out->chars[n] = 0;
}

YAAXParameter* YAAXEffectParameters::FindParameter(const char* id)
{
    if (!id) return nullptr;
    for (const auto& p : m_Parameters)
        if (p->m_Id == id) return p.get();
    return nullptr;
}

YAAXParameter* YAAXEffectParameters::AddParameter(std::unique_ptr<YAAXParameter> parameter)
{
    m_Parameters.push_back(std::move(parameter));
    return m_Parameters.back().get();
}

void YAAXEffectParameters::RegisterPacket(const char* id, int32_t field)
{
    if (YAAXParameter* p = FindParameter(id)) p->m_PacketField = field;
}

Aax::Result YAAXEffectParameters::TouchParameter(const char* id)
{
    return m_Automation ? m_Automation->TouchParameter(id) : Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::ReleaseParameter(const char* id)
{
    return m_Automation ? m_Automation->ReleaseParameter(id) : Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetNumberOfParameters(int32_t* count)
{
    if (!count) return Aax::kErrorNullObject;
    *count = int32_t(m_Parameters.size());
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetParameterIDFromIndex(int32_t index, Aax::Text* id)
{
    if (index < 0 || index >= int32_t(m_Parameters.size())) return Aax::kErrorNullObject;
    CopyText(m_Parameters[size_t(index)]->m_Id, id, Aax::Text::kRoom);
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetParameterName(const char* id, Aax::Text* name)
{
    YAAXParameter* p = FindParameter(id);
    if (!p) return Aax::kErrorNullObject;
    CopyText(p->m_Name, name, Aax::Text::kRoom);
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetParameterNameOfLength(const char* id, Aax::Text* name, int32_t length)
{
    YAAXParameter* p = FindParameter(id);
    if (!p) return Aax::kErrorNullObject;
    CopyText(p->m_Name, name, length);
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetParameterDefaultNormalizedValue(const char* id, double* value)
{
    YAAXParameter* p = FindParameter(id);
    if (!p || !value) return Aax::kErrorNullObject;
    *value = p->m_Default;
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetParameterStringFromValue(const char* id, double value, Aax::Text* text,
                                                              int32_t length)
{
    YAAXParameter* p = FindParameter(id);
    if (!p) return Aax::kErrorNullObject;
    if (p->m_Switch)
        CopyText(value > kSwitchThreshold ? p->m_OnText : p->m_OffText, text, length);
    else
    {
        char number[64];
        std::snprintf(number, sizeof(number), "%.*f", p->m_Decimals, value);
        CopyText(number, text, length);
    }
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetParameterNormalizedValue(const char* id, double* value)
{
    YAAXParameter* p = FindParameter(id);
    if (!p || !value) return Aax::kErrorNullObject;
    *value = p->m_Value;
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::SetParameterNormalizedValue(const char* id, double value)
{
    YAAXParameter* p = FindParameter(id);
    if (!p) return Aax::kErrorNullObject;
    value = std::clamp(value, 0.0, 1.0);
    if (m_Automation && p->m_Automatable) return m_Automation->PostSetValueRequest(id, value);
    StoreValue(*p, value);
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::SetParameterNormalizedRelative(const char* id, double delta)
{
    YAAXParameter* p = FindParameter(id);
    if (!p) return Aax::kErrorNullObject;
    return SetParameterNormalizedValue(id, p->m_Value + delta);
}

Aax::Result YAAXEffectParameters::UpdateParameterNormalizedValue(const char* id, double value, Aax::UpdateSource)
{
    YAAXParameter* p = FindParameter(id);
    if (!p) return Aax::kErrorNullObject;
    StoreValue(*p, std::clamp(value, 0.0, 1.0));
    return Aax::kSuccess;
}

void YAAXEffectParameters::StoreValue(YAAXParameter& parameter, double value)
{
    if (parameter.m_Switch) value = value > kSwitchThreshold ? 1.0 : 0.0;
    const bool changed = value != parameter.m_Value;
    parameter.m_Value = value;
    if (changed && parameter.m_PacketField >= 0 && m_Controller)
    {
        const float packet = float(value);
        m_Controller->PostPacket(parameter.m_PacketField, &packet, int32_t(sizeof(packet)));
    }
}

Aax::Result YAAXEffectParameters::ResetFieldData(int32_t, void* data, uint32_t size)
{
    if (data) std::memset(data, 0, size);
    return Aax::kSuccess;
}

// ---- the parameter chunk ---------------------------------------------------------------------------

Aax::Result YAAXEffectParameters::GetNumberOfChunks(int32_t* count)
{
    if (!count) return Aax::kErrorNullObject;
    *count = 1;
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetChunkIDFromIndex(int32_t index, Aax::TypeID* id)
{
    if (!id) return Aax::kErrorNullObject;
    *id = index == 0 ? kParameterChunkID : 0;
    return index == 0 ? Aax::kSuccess : Aax::kErrorInvalidChunkIndex;
}

std::vector<uint8_t> YAAXEffectParameters::SaveParameterChunk() const
{
    std::vector<uint8_t> bytes;
    for (const auto& p : m_Parameters)
    {
        const size_t n = std::min(p->m_Id.size(), kLongestChunkId);
        bytes.push_back(uint8_t(n));
        bytes.insert(bytes.end(), p->m_Id.begin(), p->m_Id.begin() + ptrdiff_t(n));
        uint8_t value[kValueBytes];
        std::memcpy(value, &p->m_Value, kValueBytes);
        bytes.insert(bytes.end(), value, value + kValueBytes);
    }
    return bytes;
}

Aax::Result YAAXEffectParameters::GetChunkSize(Aax::TypeID id, uint32_t* size)
{
    if (id != kParameterChunkID || !size) return Aax::kErrorNullObject;
    *size = uint32_t(SaveParameterChunk().size());
    m_ReportedParameterChunkSize = *size;
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::GetChunk(Aax::TypeID id, Aax::PlugInChunk* chunk)
{
    if (id != kParameterChunkID || !chunk) return Aax::kErrorNullObject;
    const std::vector<uint8_t> bytes = SaveParameterChunk();
    // The host made room for what GetChunkSize answered; a larger chunk is refused.
    if (bytes.size() > m_ReportedParameterChunkSize) return Aax::kErrorIncorrectChunkSize;
    chunk->fSize = int32_t(bytes.size());
    chunk->fChunkID = id;
    if (!bytes.empty()) std::memcpy(chunk->fData, bytes.data(), bytes.size());
    return Aax::kSuccess;
}

Aax::Result YAAXEffectParameters::SetChunk(Aax::TypeID id, const Aax::PlugInChunk* chunk)
{
    if (id != kParameterChunkID || !chunk || chunk->fSize < 0) return Aax::kErrorNullObject;
    const auto* data = reinterpret_cast<const uint8_t*>(chunk->fData);
    const size_t size = size_t(chunk->fSize);
    for (size_t at = 0; at < size;)
    {
        const size_t n = data[at];
        if (at + 1 + n + kValueBytes > size) return Aax::kErrorIncorrectChunkSize;
        const std::string parameterId(reinterpret_cast<const char*>(data + at + 1), n);
        double value = 0.0;
        std::memcpy(&value, data + at + 1 + n, kValueBytes);
        if (YAAXParameter* p = FindParameter(parameterId.c_str()); p && std::isfinite(value))
            UpdateParameterNormalizedValue(parameterId.c_str(), value, Aax::UpdateSource::kUnspecified);
        at += 1 + n + kValueBytes;
    }
    return Aax::kSuccess;
}
