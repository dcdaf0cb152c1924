// What the AAX library's effect-parameters base would give a plug-in, as a small class of ours:
// reference counting, the host objects it is initialised with, a parameter manager with the
// host's automation behind it, the data-in packets of parameters, and the parameter chunk 'elck'.
// The adapter derives from it and overrides what the instance answers. Host main thread unless a
// method says otherwise.
#pragma once

#include "platform/aax/AaxInterfaces.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One parameter of the manager: a switch (two steps, texts for off and on) or a number in 0..1.
struct YAAXParameter
{
    std::string m_Id;
    std::string m_Name;
    double m_Value = 0.0;
    double m_Default = 0.0;
    int32_t m_Steps = 0;
    bool m_Discrete = false;
    bool m_Switch = false;
    bool m_Automatable = true;
    std::string m_OffText, m_OnText;  // a switch's texts
    int32_t m_Decimals = 3;           // a number's
    int32_t m_PacketField = -1;       // the data-in port fed with its value, or -1
};

class YAAXEffectParameters : public Aax::IEffectParameters
{
public:
    // The chunk of the parameter values.
    static constexpr Aax::TypeID kParameterChunkID = Aax::FourCC('e', 'l', 'c', 'k');

    YAAXEffectParameters();
    YAAXEffectParameters(const YAAXEffectParameters&) = delete;
    YAAXEffectParameters& operator=(const YAAXEffectParameters&) = delete;

    int32_t AddRef() override { return m_References.fetch_add(1) + 1; }
    // Deletes the object at 0: it is only ever made on the heap by the creation procedure.
    int32_t Release() override;
    // Stores the host objects, then runs EffectInit.
    Aax::Result Initialize(Aax::IController* controller, Aax::IAutomationDelegate* automation) override;
    Aax::Result Uninitialize() override;
    Aax::Result NotificationReceived(Aax::TypeID, const void*, uint32_t) override { return Aax::kSuccess; }
    Aax::Result GetNumberOfParameters(int32_t* count) override;
    Aax::Result GetParameterIDFromIndex(int32_t index, Aax::Text* id) override;
    Aax::Result GetParameterName(const char* id, Aax::Text* name) override;
    Aax::Result GetParameterNameOfLength(const char* id, Aax::Text* name, int32_t length) override;
    Aax::Result GetParameterDefaultNormalizedValue(const char* id, double* value) override;
    Aax::Result GetParameterStringFromValue(const char* id, double value, Aax::Text* text, int32_t length) override;
    Aax::Result GetParameterNormalizedValue(const char* id, double* value) override;
    // Asks the host's automation to set the value (it answers with UpdateParameterNormalizedValue);
    // without automation the value is set at once.
    Aax::Result SetParameterNormalizedValue(const char* id, double value) override;
    Aax::Result SetParameterNormalizedRelative(const char* id, double delta) override;
    // The value the host settled on: stored, and posted to the parameter's data-in port.
    Aax::Result UpdateParameterNormalizedValue(const char* id, double value, Aax::UpdateSource source) override;
    Aax::Result ResetFieldData(int32_t field, void* data, uint32_t size) override;
    Aax::Result GetNumberOfChunks(int32_t* count) override;
    Aax::Result GetChunkIDFromIndex(int32_t index, Aax::TypeID* id) override;
    Aax::Result GetChunkSize(Aax::TypeID id, uint32_t* size) override;
    Aax::Result GetChunk(Aax::TypeID id, Aax::PlugInChunk* chunk) override;
    Aax::Result SetChunk(Aax::TypeID id, const Aax::PlugInChunk* chunk) override;

    // Runs once the host objects exist.
    virtual Aax::Result EffectInit() { return Aax::kSuccess; }

    Aax::IController* Controller() const { return m_Controller; }
    Aax::ITransport* Transport() const { return m_Controller ? m_Controller->GetTransport() : nullptr; }
    YAAXParameter* FindParameter(const char* id);
    YAAXParameter* AddParameter(std::unique_ptr<YAAXParameter> parameter);
    // The parameter's value goes to a data-in port of the context whenever it changes.
    void RegisterPacket(const char* id, int32_t field);
    Aax::Result TouchParameter(const char* id);
    Aax::Result ReleaseParameter(const char* id);
    // Copies at most `length` characters (and the room) into the host's text, terminated.
    static void CopyText(const std::string& text, Aax::Text* out, int32_t length);

protected:
    virtual ~YAAXEffectParameters();

private:
    void StoreValue(YAAXParameter& parameter, double value);
    std::vector<uint8_t> SaveParameterChunk() const;

    std::atomic<int32_t> m_References{1};
    Aax::IController* m_Controller = nullptr;
    Aax::IAutomationDelegate* m_Automation = nullptr;
    std::vector<std::unique_ptr<YAAXParameter>> m_Parameters;
    // What the last GetChunkSize of the parameter chunk answered: GetChunk writes no more.
    uint32_t m_ReportedParameterChunkSize = 0;
};
