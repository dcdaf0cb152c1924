// Pitch measured by an outside tracker: aubio's yinfft (aubio-tools), run on a mono 16-bit WAV
// file written by the test. Also the synthetic voices that the pitch tests feed it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

struct AubioReading
{
    double time = 0.0;  // seconds: the start of the tracker's analysis window
    double hz = 0.0;
};

inline bool WriteMonoWav16(const std::string& path, const std::vector<float>& samples, int rate)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto put16 = [f](uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    auto put32 = [f](uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(1);
    put32(uint32_t(rate));
    put32(uint32_t(rate) * 2);
    put16(2);
    put16(16);
    std::fwrite("data", 1, 4, f);
    put32(bytes);
    for (float s : samples) put16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return std::fclose(f) == 0;
}

// Every reading of the tracker (unvoiced frames included, as 0 Hz). A long analysis buffer keeps
// the tracker's own bias small; empty when aubiopitch did not run.
inline std::vector<AubioReading> AubioPitchTrack(const std::string& wavPath, int bufferSize = 4096, int hop = 256)
{
    const std::string command = "aubiopitch -p yinfft -B " + std::to_string(bufferSize) + " -H " +
                                std::to_string(hop) + " -i '" + wavPath + "' 2>/dev/null";
    std::vector<AubioReading> readings;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return readings;
    AubioReading r;
    while (std::fscanf(pipe, "%lf %lf", &r.time, &r.hz) == 2) readings.push_back(r);
    if (pclose(pipe) != 0) readings.clear();
    return readings;
}

// The voiced readings whose analysis window lies inside [from, to) seconds.
inline std::vector<double> ReadingsBetween(const std::vector<AubioReading>& readings, double from, double to,
                                           double window)
{
    std::vector<double> hz;
    for (const AubioReading& r : readings)
        if (r.time >= from && r.time + window <= to && r.hz > 0.0) hz.push_back(r.hz);
    return hz;
}

inline double MedianOf(std::vector<double> v)
{
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double CentsBetween(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

// Formant centre, bandwidth and gain of a sung vowel's first three resonances.
struct VowelFormants
{
    const char* name;
    double f[3], b[3], g[3];
};

inline const VowelFormants kVowels[] = {
    {"ah", {800.0, 1150.0, 2900.0}, {80.0, 90.0, 120.0}, {1.0, 0.5, 0.25}},
    {"ee", {270.0, 2300.0, 3000.0}, {60.0, 100.0, 120.0}, {1.0, 0.3, 0.2}},
    {"oo", {300.0, 870.0, 2250.0}, {60.0, 80.0, 100.0}, {1.0, 0.4, 0.1}},
};

// A synthetic sung vowel: the harmonics of f up to 5 kHz weighted by the vowel's resonances (and
// a small floor, so that no harmonic vanishes), scaled to the given peak level.
inline std::vector<float> SungVowel(double f, double fs, int n, const VowelFormants& vowel, double peak = 0.3)
{
    std::vector<double> weights;
    for (int h = 1; h * f < 5000.0 && h * f < 0.45 * fs; ++h)
    {
        double w = 0.03;
        for (int k = 0; k < 3; ++k)
        {
            const double x = (h * f - vowel.f[k]) / vowel.b[k];
            w += vowel.g[k] / (1.0 + x * x);
        }
        weights.push_back(w / std::sqrt(double(h)));
    }
    std::vector<double> v(size_t(std::max(n, 0)), 0.0);
    double largest = 1e-12;
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (size_t h = 0; h < weights.size(); ++h)
            s += weights[h] * std::sin(2.0 * std::numbers::pi * f * double(h + 1) * i / fs + 0.7 * double(h * h));
        v[size_t(i)] = s;
        largest = std::max(largest, std::fabs(s));
    }
    std::vector<float> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = float(peak * v[i] / largest);
    return out;
}

// Equal-tempered pitch of a MIDI note at A = 440 Hz.
inline double NoteHz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}
