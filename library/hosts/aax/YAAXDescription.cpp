#include "hosts/aax/YAAXDescription.h"

#include <algorithm>
#include <cstring>

namespace
{
template <size_t N>
void CopyName(char (&destination)[N], const char* name)
{
    std::memset(destination, 0, N);
    if (name) std::strncpy(destination, name, N - 1);
}

template <class T>
const T* At(const std::vector<T>& list, int32_t i)
{
    return i >= 0 && i < int32_t(list.size()) ? &list[size_t(i)] : nullptr;
}
}  // namespace

// ---- component -----------------------------------------------------------------------------------

Aax::FieldDescription& YAAXComponentDescriptor::AddField(int32_t field, Aax::FieldKind kind)
{
    Aax::FieldDescription d{};
    d.index = field;
    d.kind = kind;
    m_Fields.push_back(d);
    return m_Fields.back();
}

void YAAXComponentDescriptor::AddAuxOutputStem(int32_t format, const char* name)
{
    Aax::StemDescription stem{};
    stem.format = format;
    CopyName(stem.name, name);
    m_Stems.push_back(stem);
}

void YAAXComponentDescriptor::AddDataInPort(int32_t field, int32_t packetSize, int32_t portType)
{
    Aax::FieldDescription& d = AddField(field, Aax::FieldKind::kDataInPort);
    d.size = packetSize;
    d.portType = portType;
}

void YAAXComponentDescriptor::AddMIDINode(int32_t field, Aax::FieldKind kind, const char* name, uint32_t channelMask)
{
    Aax::FieldDescription& d = AddField(field, kind);
    d.channelMask = channelMask;
    CopyName(d.name, name);
}

void YAAXComponentDescriptor::AddPrivateData(int32_t field, int32_t size, int32_t options)
{
    Aax::FieldDescription& d = AddField(field, Aax::FieldKind::kPrivateData);
    d.size = size;
    d.portType = options;
}

YAAXPropertyMap* YAAXComponentDescriptor::NewPropertyMap()
{
    m_Maps.push_back(std::make_unique<YAAXPropertyMap>());
    return m_Maps.back().get();
}

void YAAXComponentDescriptor::AddProcessProc(Aax::ProcessProc proc, const YAAXPropertyMap* properties)
{
    m_Process = proc;
    m_Properties = properties;
}

const Aax::FieldDescription* YAAXComponentDescriptor::GetField(int32_t i) const { return At(m_Fields, i); }
const Aax::StemDescription* YAAXComponentDescriptor::GetAuxOutputStem(int32_t i) const { return At(m_Stems, i); }

int32_t YAAXComponentDescriptor::GetPropertyCount() const
{
    return m_Properties ? int32_t(m_Properties->GetProperties().size()) : 0;
}

const Aax::PropertyValue* YAAXComponentDescriptor::GetProperty(int32_t i) const
{
    return m_Properties ? At(m_Properties->GetProperties(), i) : nullptr;
}

// ---- effect --------------------------------------------------------------------------------------

void YAAXEffectDescriptor::AddProcPtr(void* proc, int32_t id) { m_Procs.emplace_back(id, proc); }

YAAXComponentDescriptor* YAAXEffectDescriptor::NewComponentDescriptor()
{
    m_Made.push_back(std::make_unique<YAAXComponentDescriptor>());
    return m_Made.back().get();
}

void YAAXEffectDescriptor::AddComponent(YAAXComponentDescriptor* component)
{
    if (component) m_Added.push_back(component);
}

const char* YAAXEffectDescriptor::GetManufacturerName() const { return m_Collection.GetManufacturerName().c_str(); }
const char* YAAXEffectDescriptor::GetPackageName() const { return m_Collection.GetPackageName().c_str(); }
uint32_t YAAXEffectDescriptor::GetPackageVersion() const { return m_Collection.GetPackageVersion(); }

const Aax::IComponentDescription* YAAXEffectDescriptor::GetComponent(int32_t i) const
{
    const YAAXComponentDescriptor* const* c = At(m_Added, i);
    return c ? *c : nullptr;
}

void* YAAXEffectDescriptor::GetProcPtr(int32_t id) const
{
    for (const auto& [procId, proc] : m_Procs)
        if (procId == id) return proc;
    return nullptr;
}

// ---- collection ----------------------------------------------------------------------------------

YAAXEffectDescriptor* YAAXCollection::NewDescriptor()
{
    m_Made.push_back(std::make_unique<YAAXEffectDescriptor>(*this));
    return m_Made.back().get();
}

void YAAXCollection::AddEffect(const char* effectID, YAAXEffectDescriptor* effect)
{
    if (!effect) return;
    effect->SetEffectID(effectID);
    m_Effects.push_back(effect);
}

const YAAXEffectDescriptor* YAAXCollection::GetEffect(int32_t i) const
{
    const YAAXEffectDescriptor* const* e = At(m_Effects, i);
    return e ? *e : nullptr;
}
