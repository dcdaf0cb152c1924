// What the AAX library would give a plug-in for describing itself, as small classes of ours: the
// collection, the effect and component descriptors and the property maps. The plug-in's
// description procedures fill them while it registers; the host reads them back through the
// description interfaces. Each object owns the ones it made. Host main thread.
#pragma once

#include "platform/aax/AaxInterfaces.h"

#include <memory>
#include <string>
#include <vector>

class YAAXCollection;

class YAAXPropertyMap
{
public:
    void AddProperty(int32_t id, int32_t value) { m_Properties.push_back(Aax::PropertyValue{id, value}); }
    const std::vector<Aax::PropertyValue>& GetProperties() const { return m_Properties; }

private:
    std::vector<Aax::PropertyValue> m_Properties;
};

class YAAXComponentDescriptor final : public Aax::IComponentDescription
{
public:
    void AddAudioIn(int32_t field) { AddField(field, Aax::FieldKind::kAudioInput); }
    void AddSideChainIn(int32_t field) { AddField(field, Aax::FieldKind::kSideChainInput); }
    void AddAudioOut(int32_t field) { AddField(field, Aax::FieldKind::kAudioOutput); }
    void AddAudioBufferLength(int32_t field) { AddField(field, Aax::FieldKind::kAudioBufferLength); }
    void AddAuxOutputStem(int32_t format, const char* name);
    void AddDataInPort(int32_t field, int32_t packetSize, int32_t portType);
    void AddMIDINode(int32_t field, Aax::FieldKind kind, const char* name, uint32_t channelMask);
    void AddPrivateData(int32_t field, int32_t size, int32_t options);
    YAAXPropertyMap* NewPropertyMap();
    // The Native process procedure with its properties (a map this descriptor made).
    void AddProcessProc(Aax::ProcessProc proc, const YAAXPropertyMap* properties);

    int32_t GetFieldCount() const override { return int32_t(m_Fields.size()); }
    const Aax::FieldDescription* GetField(int32_t i) const override;
    int32_t GetAuxOutputStemCount() const override { return int32_t(m_Stems.size()); }
    const Aax::StemDescription* GetAuxOutputStem(int32_t i) const override;
    int32_t GetPropertyCount() const override;
    const Aax::PropertyValue* GetProperty(int32_t i) const override;
    Aax::ProcessProc GetProcessProc() const override { return m_Process; }

private:
    Aax::FieldDescription& AddField(int32_t field, Aax::FieldKind kind);

    std::vector<Aax::FieldDescription> m_Fields;
    std::vector<Aax::StemDescription> m_Stems;
    std::vector<std::unique_ptr<YAAXPropertyMap>> m_Maps;
    const YAAXPropertyMap* m_Properties = nullptr;
    Aax::ProcessProc m_Process = nullptr;
};

class YAAXEffectDescriptor final : public Aax::IEffectDescription
{
public:
    explicit YAAXEffectDescriptor(const YAAXCollection& collection) : m_Collection(collection) {}
    void AddName(const char* name) { m_Name = name ? name : ""; }
    void AddProcPtr(void* proc, int32_t id);
    YAAXComponentDescriptor* NewComponentDescriptor();
    void AddComponent(YAAXComponentDescriptor* component);
    void SetEffectID(const char* id) { m_EffectID = id ? id : ""; }

    const char* GetEffectID() const override { return m_EffectID.c_str(); }
    const char* GetName() const override { return m_Name.c_str(); }
    const char* GetManufacturerName() const override;
    const char* GetPackageName() const override;
    uint32_t GetPackageVersion() const override;
    int32_t GetComponentCount() const override { return int32_t(m_Added.size()); }
    const Aax::IComponentDescription* GetComponent(int32_t i) const override;
    void* GetProcPtr(int32_t id) const override;

private:
    const YAAXCollection& m_Collection;
    std::string m_EffectID;
    std::string m_Name;
    std::vector<std::pair<int32_t, void*>> m_Procs;
    std::vector<std::unique_ptr<YAAXComponentDescriptor>> m_Made;
    std::vector<const YAAXComponentDescriptor*> m_Added;
};

class YAAXCollection
{
public:
    YAAXEffectDescriptor* NewDescriptor();
    void AddEffect(const char* effectID, YAAXEffectDescriptor* effect);
    void SetManufacturerName(const char* name) { m_Manufacturer = name ? name : ""; }
    void AddPackageName(const char* name) { m_Package = name ? name : ""; }
    void SetPackageVersion(uint32_t version) { m_Version = version; }

    const std::string& GetManufacturerName() const { return m_Manufacturer; }
    const std::string& GetPackageName() const { return m_Package; }
    uint32_t GetPackageVersion() const { return m_Version; }
    int32_t GetEffectCount() const { return int32_t(m_Effects.size()); }
    const YAAXEffectDescriptor* GetEffect(int32_t i) const;

private:
    std::vector<std::unique_ptr<YAAXEffectDescriptor>> m_Made;
    std::vector<const YAAXEffectDescriptor*> m_Effects;
    std::string m_Manufacturer;
    std::string m_Package;
    uint32_t m_Version = 0;
};
