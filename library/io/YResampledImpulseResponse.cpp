// Impulse responses at the processing rate, with a hidden cache file of the resampled copy.
#include "io/YAudioFile.h"

#include "core/YException.h"
#include "io/YFile.h"
#include "io/YAudioFileDetail.h"
#include "io/YSampleBuffer.h"
#include "io/YWavFile.h"

#include <cmath>

void LoadResampledImpulseResponse(YSampleBuffer& buffer, const YString& path, double targetRate, bool quality)
{
    const int64_t target = std::llround(targetRate);
    YString cacheName(".");
    cacheName.Append(YFile::GetFileName(path));
    cacheName.Append(YString::FromInteger(target / 1000));
    const YString cache = YFile::JoinPath(YFile::GetDirectory(path), cacheName);

    // A cache file that cannot be read is ignored: whatever it left in the buffer goes, so that
    // the impulse response itself is loaded and the cache written afresh.
    if (YFile::FileExists(cache) &&
        !YCatchConvention("Load resampled IR", [&] { LoadWavFile(buffer, cache); }))
        buffer.Free();
    if (buffer.GetChannelCount() <= 0 || buffer.GetLength() <= 0) LoadAudioFile(buffer, path);

    if (std::llround(buffer.GetSampleRate()) == target) return;
    if (buffer.GetLength() > 0)
    {
        const double length = std::trunc(double(buffer.GetLength()) * targetRate / buffer.GetSampleRate());
        // A rate of 0 (or none at all) in a damaged file gives no length to resample to.
        if (!(length >= 0.0 && length <= double(INT32_MAX))) YAudioFileDetail::ThrowInvalidContents("Invalid sample rate.");
        buffer.Resample(int32_t(length), quality, false);
        buffer.SetSampleRate(targetRate);
    }
    YCatchConvention("Save resampled IR", [&] {
        SaveWavFile(buffer, cache, YString());
        YFile::SetHidden(cache, true);
    });
}
