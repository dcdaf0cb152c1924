#include "io/YAudioFile.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YFileStream.h"
#include "io/YSampleBuffer.h"
#include "io/YWavFile.h"

namespace
{
int32_t FindLast(const YString& text, char16_t ch)
{
    for (int32_t i = text.GetLength() - 1; i >= 0; --i)
        if (text[i] == ch) return i;
    return -1;
}

// The part after the last backslash, else after the last '/', else the whole path; then the
// part of that after its last '.'.
YString ExtensionOf(const YString& path)
{
    int32_t slash = FindLast(path, u'\\');
    if (slash < 0) slash = FindLast(path, u'/');
    const YString name = path.Mid(slash + 1, path.GetLength() - slash - 1);
    const int32_t dot = FindLast(name, u'.');
    return dot < 0 ? YString() : name.Mid(dot + 1, name.GetLength() - dot - 1);
}

bool Is(const YString& extension, const YString& name) { return extension.CompareNoCase(name) == 0; }

[[noreturn]] void ThrowEmpty() { throw YException(YString("Empty audio file."), YException::kGeneral); }

[[noreturn]] void ThrowUnknown(const YString& path)
{
    YFormat text(YString("Unknown audio format {0}."));
    text.AddString(path);
    throw YException(text, YException::kGeneral);
}

// A file of no bytes is reported as empty whatever its extension, rather than as a damaged file
// of one format or as a buffer without samples. A file that cannot be opened is left to the
// readers, which report it in their own words.
void CheckNotEmpty(const YString& path)
{
    int64_t size = -1;
    try
    {
        YFileStream file(path, YFileStream::kRead);
        size = file.GetSize();
    }
    catch (const YException&)
    {
        return;
    }
    if (size == 0) ThrowEmpty();
}

template <class Reader>
void LoadWith(YSampleBuffer& buffer, const YString& path, Reader read)
{
    YFileStream file(path, YFileStream::kRead);
    (buffer.*read)(file);
    file.Close();
}
}  // namespace

void LoadAiffFile(YSampleBuffer& buffer, const YString& path) { LoadWith(buffer, path, &YSampleBuffer::ReadAiff); }
void LoadYafFile(YSampleBuffer& buffer, const YString& path) { LoadWith(buffer, path, &YSampleBuffer::ReadYaf); }
void LoadFlacFile(YSampleBuffer& buffer, const YString& path) { LoadWith(buffer, path, &YSampleBuffer::ReadFlac); }
void LoadMp3File(YSampleBuffer& buffer, const YString& path) { LoadWith(buffer, path, &YSampleBuffer::ReadMp3); }

void LoadAudioFile(YSampleBuffer& buffer, const YString& path)
{
    CheckNotEmpty(path);
    const YString extension = ExtensionOf(path);
    if (Is(extension, YString("wav"))) return LoadWavFile(buffer, path);
    if (extension.GetLength() >= 3 && extension.CompareNoCase(0, YString("aif"), 0, 3) == 0)
        return LoadAiffFile(buffer, path);
    if (Is(extension, YString("yaf"))) return LoadYafFile(buffer, path);
    if (Is(extension, YString("flac"))) return LoadFlacFile(buffer, path);
    if (Is(extension, YString("mp3"))) return LoadMp3File(buffer, path);

    void (*const chain[])(YSampleBuffer&, const YString&) = {LoadWavFile, LoadAiffFile, LoadYafFile, LoadFlacFile};
    bool loaded = false;
    for (auto load : chain)
    {
        try
        {
            load(buffer, path);
            loaded = true;
            break;
        }
        catch (const YException&)
        {
        }
    }
    if (!loaded)
    {
        if (!Is(extension, YString("mpg")) && !Is(extension, YString("mpeg"))) ThrowUnknown(path);
        try
        {
            LoadMp3File(buffer, path);
        }
        catch (const YException&)
        {
            ThrowUnknown(path);
        }
    }
    if (buffer.GetLength() <= 0) ThrowEmpty();
}
