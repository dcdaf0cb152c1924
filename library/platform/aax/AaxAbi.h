// Our own declarations of what the AAX interface fixes, written from its public facts: result
// codes, property ids, stem formats, procedure ids, notification ids, the MIDI packet and the
// plug-in chunk record. There is no AAX SDK or host here: the interfaces a host and a plug-in
// call each other through (AaxInterfaces.h) are ours, shaped after the roles the AAX library
// gives them (controller, transport, MIDI nodes, automation, effect parameters, descriptions).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Aax
{
using Result = int32_t;
using TypeID = uint32_t;

constexpr TypeID FourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// AAX results.
constexpr Result kSuccess = 0;
constexpr Result kErrorNullObject = -20004;
constexpr Result kErrorInvalidChunkIndex = -20006;
constexpr Result kErrorIncorrectChunkSize = -20008;
// Results of the library entries (COM-style codes).
constexpr Result kACFOk = 0;
constexpr Result kACFFalse = 1;
constexpr Result kACFUnexpected = int32_t(0x8000FFFFu);
constexpr Result kACFPointer = int32_t(0x80004003u);
constexpr Result kACFClassNotAvailable = int32_t(0x80040111u);

// Property ids of a component's process procedure.
enum Property : int32_t
{
    kPropertyManufacturerID = 11,
    kPropertyProductID = 12,
    kPropertyPlugInIDNative = 13,
    kPropertyPlugInIDAudioSuite = 14,
    kPropertyInputStemFormat = 51,
    kPropertyOutputStemFormat = 52,
};

// Stem formats: format index in the high 16 bits, channel count in the low 16.
constexpr int32_t kStemFormatMono = 0x00000001;
constexpr int32_t kStemFormatStereo = 0x00010002;
constexpr int32_t kStemFormatLCR = 0x00020003;
constexpr int32_t kStemFormatQuad = 0x00040004;
constexpr int32_t kStemFormat5_0 = 0x00050005;
constexpr int32_t kStemFormat5_1 = 0x00060006;
constexpr int32_t kStemFormat7_0_DTS = 0x000B0007;
constexpr int32_t kStemFormat7_1_DTS = 0x000C0008;
constexpr int32_t kStemFormatAmbisonics1 = 0x000E0004;
constexpr int32_t kStemFormatAmbisonics2 = 0x00120009;
constexpr int32_t kStemFormatAmbisonics3 = 0x00130010;
constexpr int32_t kStemFormatNone = int32_t(0xFF9C0000u);
constexpr int32_t StemChannelCount(int32_t format) { return format & 0xFFFF; }

// Procedure ids of the creation procedures.
constexpr int32_t kProcPtrIDCreateEffectParameters = 0;
constexpr int32_t kProcPtrIDCreateEffectGUI = 1;

// Notifications the host sends the effect parameters.
constexpr TypeID kNotificationEnteringOfflineMode = FourCC('A', 'X', 'o', 'f');
constexpr TypeID kNotificationExitingOfflineMode = FourCC('A', 'X', 'o', 'x');
constexpr TypeID kNotificationTrackNameChanged = FourCC('A', 'X', 't', 'n');
constexpr TypeID kNotificationSessionPathChanged = FourCC('A', 'X', 's', 'p');

// Ticks per quarter note of the host's musical positions.
constexpr int64_t kTicksPerQuarter = 960000;

struct MidiPacket
{
    uint32_t mTimestamp;  // samples into the block
    uint32_t mLength;
    uint8_t mData[4];
    uint8_t mIsImmediate;
};
static_assert(offsetof(MidiPacket, mData) == 8 && offsetof(MidiPacket, mIsImmediate) == 12 && sizeof(MidiPacket) == 16,
              "a MIDI packet: time stamp, length, four bytes, immediate flag");

// A node's buffer for one block: the packet count, then the packets.
struct MidiStream
{
    uint32_t mBufferSize;
    MidiPacket* mBuffer;
};

// The host's chunk record: the header, then the data (fSize bytes) from byte 56.
struct PlugInChunk
{
    int32_t fSize;
    int32_t fVersion;
    TypeID fManufacturerID;
    TypeID fProductID;
    TypeID fPlugInID;
    TypeID fChunkID;
    uint8_t fName[32];
    char fData[1];
};
static_assert(offsetof(PlugInChunk, fData) == 56, "chunk data from byte 56");
constexpr size_t kChunkHeaderSize = offsetof(PlugInChunk, fData);

// A text the plug-in writes for the host (names, value texts): bounded, always terminated.
struct Text
{
    static constexpr int32_t kRoom = 256;
    char chars[kRoom] = {};
};
}  // namespace Aax
