// The interfaces an AAX host and our plug-in call each other through: what the host gives
// (controller, transport, automation, MIDI nodes, the view container) and what the plug-in gives
// (its description, its effect parameters, its process procedure and context layout). Ours, in the
// roles the AAX library gives these objects; the values that cross them are AaxAbi.h's.
#pragma once

#include "platform/aax/AaxAbi.h"

namespace Aax
{
// ---- host side -----------------------------------------------------------------------------------
class ITransport
{
public:
    virtual Result GetCurrentTempo(double* bpm) = 0;
    virtual Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) = 0;
    virtual Result IsTransportPlaying(bool* playing) = 0;
    virtual Result GetCurrentTickPosition(int64_t* ticks) = 0;
    virtual Result GetCurrentLoopPosition(bool* looping, int64_t* startTicks, int64_t* endTicks) = 0;
    virtual Result GetCurrentNativeSampleLocation(int64_t* sample) = 0;

protected:
    ~ITransport() = default;
};

class IController
{
public:
    virtual Result GetSampleRate(float* rate) = 0;
    virtual Result GetInputStemFormat(int32_t* format) = 0;
    virtual Result GetOutputStemFormat(int32_t* format) = 0;
    virtual Result SetSignalLatency(int32_t samples) = 0;
    virtual ITransport* GetTransport() = 0;
    // The data-in port packets of a field (the bypass), posted whenever the value changes.
    virtual Result PostPacket(int32_t field, const void* data, int32_t size) = 0;

protected:
    ~IController() = default;
};

// The host's automation of the effect's parameters: a set request comes back as the host's
// UpdateParameterNormalizedValue.
class IAutomationDelegate
{
public:
    virtual Result TouchParameter(const char* id) = 0;
    virtual Result ReleaseParameter(const char* id) = 0;
    virtual Result PostSetValueRequest(const char* id, double normalized) = 0;

protected:
    ~IAutomationDelegate() = default;
};

class IMidiNode
{
public:
    virtual MidiStream* GetNodeBuffer() = 0;
    virtual Result PostMIDIPacket(MidiPacket* packet) = 0;

protected:
    ~IMidiNode() = default;
};

// The host's container of the editor view (an X window); the editor comes with the window work.
class IViewContainer
{
public:
    // Modifier bits; kModifierSecondaryButton marks a right or middle button.
    static constexpr uint32_t kModifierSecondaryButton = 16;
    virtual Result GetModifiers(uint32_t* modifiers) = 0;
    virtual Result SetViewSize(float vertical, float horizontal) = 0;
    // A parameter's control was pressed or released: the host may take it (its own automation
    // shortcuts).
    virtual Result HandleParameterMouseDown(const char* id, uint32_t modifiers) = 0;
    virtual Result HandleParameterMouseUp(const char* id, uint32_t modifiers) = 0;

protected:
    ~IViewContainer() = default;
};

// ---- plug-in side --------------------------------------------------------------------------------
// Where a value change comes from (UpdateParameterNormalizedValue).
enum class UpdateSource : int32_t
{
    kUnspecified = 0,
    kAutomation = 1,
};

class IEffectParameters
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Host main thread: the host objects stay valid until Uninitialize.
    virtual Result Initialize(IController* controller, IAutomationDelegate* automation) = 0;
    virtual Result Uninitialize() = 0;
    virtual Result NotificationReceived(TypeID type, const void* data, uint32_t size) = 0;
    virtual Result GetNumberOfParameters(int32_t* count) = 0;
    virtual Result GetParameterIDFromIndex(int32_t index, Text* id) = 0;
    virtual Result GetParameterName(const char* id, Text* name) = 0;
    virtual Result GetParameterNameOfLength(const char* id, Text* name, int32_t length) = 0;
    virtual Result GetParameterDefaultNormalizedValue(const char* id, double* value) = 0;
    virtual Result GetParameterStringFromValue(const char* id, double value, Text* text, int32_t length) = 0;
    virtual Result GetParameterNormalizedValue(const char* id, double* value) = 0;
    virtual Result SetParameterNormalizedValue(const char* id, double value) = 0;
    virtual Result SetParameterNormalizedRelative(const char* id, double delta) = 0;
    virtual Result UpdateParameterNormalizedValue(const char* id, double value, UpdateSource source) = 0;
    virtual Result ResetFieldData(int32_t field, void* data, uint32_t size) = 0;
    virtual Result GetNumberOfChunks(int32_t* count) = 0;
    virtual Result GetChunkIDFromIndex(int32_t index, TypeID* id) = 0;
    virtual Result GetChunkSize(TypeID id, uint32_t* size) = 0;
    // The host's record has room for the size GetChunkSize answered last, after its header; a
    // chunk that has grown since is refused (kErrorIncorrectChunkSize), never written past it.
    virtual Result GetChunk(TypeID id, PlugInChunk* chunk) = 0;
    virtual Result SetChunk(TypeID id, const PlugInChunk* chunk) = 0;

protected:
    ~IEffectParameters() = default;
};

// Field kinds of a component's context.
enum class FieldKind : int32_t
{
    kAudioInput = 0,
    kSideChainInput = 1,
    kAudioOutput = 2,
    kAudioBufferLength = 3,
    kDataInPort = 4,
    kMidiNodeLocalInput = 5,
    kMidiNodeLocalOutput = 6,
    kPrivateData = 7,
};

struct FieldDescription
{
    int32_t index;
    FieldKind kind;
    int32_t size;        // data-in packet or private data bytes
    int32_t portType;    // data-in port type
    uint32_t channelMask;
    char name[32];
};

struct StemDescription
{
    int32_t format;
    char name[32];
};

struct PropertyValue
{
    int32_t id;
    int32_t value;
};

// One block's context of one instance: a pointer per field, in field order.
struct ProcessContext
{
    static constexpr int32_t kFieldCount = 8;
    void* fields[kFieldCount];
};
using ProcessProc = void (*)(ProcessContext* const* first, const void* end);
using CreateEffectParametersProc = IEffectParameters* (*)();
using CreateEffectGUIProc = void* (*)();

class IComponentDescription
{
public:
    virtual int32_t GetFieldCount() const = 0;
    virtual const FieldDescription* GetField(int32_t i) const = 0;
    virtual int32_t GetAuxOutputStemCount() const = 0;
    virtual const StemDescription* GetAuxOutputStem(int32_t i) const = 0;
    virtual int32_t GetPropertyCount() const = 0;
    virtual const PropertyValue* GetProperty(int32_t i) const = 0;
    virtual ProcessProc GetProcessProc() const = 0;

protected:
    ~IComponentDescription() = default;
};

class IEffectDescription
{
public:
    virtual const char* GetEffectID() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetManufacturerName() const = 0;
    virtual const char* GetPackageName() const = 0;
    virtual uint32_t GetPackageVersion() const = 0;
    virtual int32_t GetComponentCount() const = 0;
    virtual const IComponentDescription* GetComponent(int32_t i) const = 0;
    virtual void* GetProcPtr(int32_t id) const = 0;

protected:
    ~IEffectDescription() = default;
};
// The editor view of the AAX stand-in: the host makes one through the GUI creation export, binds
// it to the instance's effect parameters and its view container, and gives it a native view of a
// container type (3: the host's X window id) to embed in. Host GUI thread.
struct ViewSize
{
    float vertical = 0;
    float horizontal = 0;
};
constexpr int32_t kViewContainerTypeNative = 3;

class IEffectGUI
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual Result Initialize(IEffectParameters* parameters, IViewContainer* container) = 0;
    virtual Result GetViewSize(ViewSize* size) = 0;
    virtual Result CreateViewContainer(int32_t type, void* nativeView) = 0;
    virtual Result DeleteViewContainer() = 0;
    // Called by the host on its GUI thread every few tens of milliseconds while the view lives.
    virtual Result TimerWakeup() = 0;

protected:
    ~IEffectGUI() = default;
};
}  // namespace Aax
