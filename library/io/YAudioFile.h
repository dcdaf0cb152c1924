// Loading audio files from disk into sample buffers.
//
// LoadAudioFile picks the reader by the file's extension (ignoring case): "wav", "aif..." (aif,
// aiff, aifc), "yaf", "flac" and "mp3"; any other extension tries the WAV, AIFF, YAF1 and FLAC
// readers in turn (and MP3 for "mpg" and "mpeg") and throws "Unknown audio format {0}." when
// none can read the file. A file of no bytes, or one read through the chain without samples,
// throws "Empty audio file.". The buffer's name is left to the caller.
#pragma once

#include "core/YString.h"

class YSampleBuffer;

void LoadAudioFile(YSampleBuffer& buffer, const YString& path);

// One reader each: open the file for reading, read, close (also when the reader throws).
// LoadWavFile is declared in io/YWavFile.h.
void LoadAiffFile(YSampleBuffer& buffer, const YString& path);
void LoadYafFile(YSampleBuffer& buffer, const YString& path);
void LoadFlacFile(YSampleBuffer& buffer, const YString& path);
void LoadMp3File(YSampleBuffer& buffer, const YString& path);


// Fills the buffer with the impulse response at `path` resampled to the target rate (windowed
// sinc with the quality flag, else cubic). The resampled copy is kept beside the file as the
// hidden WAV file "." + file name + the target rate in whole kHz ("/IR/.Hall.wav44" for
// "/IR/Hall.wav" at 44100 Hz) and read instead of resampling on the next load; a damaged or
// unwritable cache file is ignored.
void LoadResampledImpulseResponse(YSampleBuffer& buffer, const YString& path, double targetRate, bool quality);
