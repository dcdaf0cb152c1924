// The product's pitch macros heard at its output: "Transpose" moves the corrected voice by its
// bank's semitones through "Harmonizer 1"; "Second voice ON" adds the second voice that
// "Harmonizer 2" makes from the main row and "Mixer 1" mixes back, at the interval of "Second
// voice transpose" and "Second Voice Octave" (through "Unison 1" while "Key follow" is on); and the
// latency the host reads is the one the audio shows, at the defaults and with the second voice. Pitch by aubio's tracker, spectral peaks by
// scipy, envelope timing by numpy.
#include "ProductHost.h"

#include "../dsp/PythonOracle.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ProductVoicesTest
{
using namespace product_test;

constexpr double kRate = 48000.0;
constexpr Steinberg::Vst::ParamID kTranspose = 6, kSecondVoiceOn = 10, kSecondVoiceTranspose = 11,
                                  kSecondVoiceOctave = 12, kKeyFollow = 31;
constexpr double kNote = 57.0;  // A3: the corrector leaves a voice on it where it is

// Both "Transpose" (25 banks, "-12" to "+12") and "Second voice transpose" (25 steps) span -12 to
// +12 semitones over their whole range.
double Semitones(int semitones)
{
    return double(semitones + 12) / 24.0;
}

// "Second Voice Octave" has the banks "Deper Octave", "Original Octave" and "High Octave".
double SecondVoiceOctave(int octaves)
{
    return double(octaves + 1) / 2.0;
}

std::vector<float> Vowel(double seconds)
{
    return SungVowel(NoteHz(kNote), kRate, int(seconds * kRate), kVowels[0]);
}

std::string Numbers(const std::vector<float>& x, size_t from, size_t to)
{
    std::string text;
    char number[32];
    for (size_t i = from; i < to && i < x.size(); ++i)
    {
        std::snprintf(number, sizeof number, "%.8g ", double(x[i]));
        text += number;
    }
    return text;
}

// The built-in "Transpose" selects its bank "+2" (the README's built-in transposition); "0"
// bypasses the first harmonizer, so that its output is the corrected voice. Every bank's output
// is measured against that one.
TEST(ProductVoices, TransposeBanksMoveTheCorrectedVoiceByTheirSemitones)
{
    {
        ProductHost host;
        const double builtIn = host.Adapter().getParamNormalized(kTranspose);
        Steinberg::String128 text = {};
        host.Adapter().getParamStringByValue(kTranspose, builtIn, text);
        EXPECT_EQ(std::u16string(text), u"+2");
        EXPECT_NEAR(builtIn, Semitones(2), 0.5 / 24.0);
    }
    struct Bank
    {
        const char* name;
        bool set;  // false: the built-in value
        int semitones;
        bool bypassed;
    } banks[] = {{"0", true, 0, true}, {"-12", true, -12, false}, {"+7", true, 7, false}, {"built-in", false, 2, false}};
    TempFolder folder;
    const std::vector<float> voice = Vowel(2.5);
    double corrected = 0.0;
    for (const Bank& b : banks)
    {
        ProductHost host;
        if (b.set) host.Set(kTranspose, Semitones(b.semitones));
        const std::vector<float> out = host.Render(voice, voice, {512})[0];
        EXPECT_EQ(Slot(host.Product(), "Harmonizer 1").GetPlugin()->IsBypassed(), b.bypassed) << b.name;
        const std::string wav = folder / "out.wav";
        WriteMonoWav16(wav, out, int(kRate));
        const double hz = MedianOf(ReadingsBetween(AubioPitchTrack(wav), 1.0, 2.5, 4096.0 / kRate));
        if (hz <= 0.0) GTEST_SKIP() << "aubiopitch did not run";
        if (b.semitones == 0) corrected = hz;
        ASSERT_GT(corrected, 0.0);
        const double cents = CentsBetween(hz, corrected);
        std::printf("Transpose %-8s %8.3f Hz, %+8.2f cents from the corrected voice (%.3f Hz)\n", b.name, hz, cents,
                    corrected);
        EXPECT_NEAR(cents, 100.0 * b.semitones, 5.0) << b.name;
    }
}

// Strongest spectral peaks near the asked frequencies (within 60 cents) of the output's steady
// part: frequency (parabolic interpolation on a 4-times zero-padded Hann spectrum) and level in
// dB, level -300 where no peak is near; then the power-weighted centre of the peaks there within
// 30 dB of the strongest (an ensemble of detuned voices).
const char* const kPeaks = R"PY(
import sys
import numpy as np
from scipy.signal import find_peaks
lines = sys.stdin.read().strip().split('\n')
fs = float(lines[0])
targets = [float(v) for v in lines[1].split()]
x = np.array([float(v) for v in lines[2].split()])
n = 4 * len(x)
spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), n)) * 2.0 / np.sum(np.hanning(len(x)))
db = 20.0 * np.log10(spectrum + 1e-15)
f = np.fft.rfftfreq(n, 1.0 / fs)
peaks, _ = find_peaks(db)
for t in targets:
    near = peaks[np.abs(1200.0 * np.log2(f[peaks] / t)) < 60.0]
    if len(near) == 0:
        print(0.0, -300.0, 0.0)
        continue
    def refined(k):
        a, b, c = db[k - 1], db[k], db[k + 1]
        p = 0.5 * (a - c) / (a - 2.0 * b + c)
        return f[k] + p * (f[1] - f[0]), b - 0.25 * (a - c) * p
    hz, level = refined(near[np.argmax(db[near])])
    ensemble = [refined(k) for k in near if db[k] > level - 30.0]
    power = np.array([10.0 ** (l / 10.0) for _, l in ensemble])
    centre = np.exp2(np.sum(power * np.log2([h for h, _ in ensemble])) / np.sum(power))
    print(hz, level, centre)
)PY";

struct Peak
{
    double hz = 0.0, db = -300.0, centre = 0.0;
};

std::vector<Peak> PeaksNear(const std::vector<float>& x, size_t from, size_t to, const std::vector<double>& targets)
{
    std::ostringstream input;
    input << kRate << '\n';
    for (double t : targets) input << t << ' ';
    input << '\n' << Numbers(x, from, to) << '\n';
    const PythonResult r = RunPython(kPeaks, input.str());
    std::vector<Peak> peaks;
    if (r.status != 0) return peaks;
    for (const auto& row : ParseRows(r.out))
        if (row.size() == 3) peaks.push_back({row[0], row[1], row[2]});
    return peaks;
}

// "Transpose" at "0", so that the main voice is the corrected voice on A3; the second voice then
// sits at the macros' interval from it: "Deper Octave" and "High Octave" move it by one octave.
// Off, nothing sounds there. The second voice's path is "Harmonizer 2" into the second row, then
// "Unison 1" on that row, switched with the second voice while "Key follow" is on (as built in),
// and "Mixer 1" back into the first row. With "Key follow" off the second voice is the
// harmonizer's alone, at the interval within 5 cents; with it on, the unison makes it an ensemble
// of voices detuned around the interval (the unison's own pitch variation), whose centre is
// checked.
TEST(ProductVoices, SecondVoiceSoundsAtItsTransposeAndOctave)
{
    struct Case
    {
        bool on, keyFollow;
        int semitones, octaves;
    } cases[] = {{true, false, 4, 0},  {true, false, -5, 0}, {true, false, 4, -1}, {true, false, 4, 1},
                 {true, false, -5, 1}, {false, false, 4, 0}, {true, true, 4, 0},   {true, true, -5, 0},
                 {false, true, 4, 0}};
    const std::vector<float> voice = Vowel(2.5);
    const double main = NoteHz(kNote);
    for (const Case& c : cases)
    {
        ProductHost host;
        host.Set(kTranspose, Semitones(0));
        host.Set(kSecondVoiceTranspose, Semitones(c.semitones));
        host.Set(kSecondVoiceOctave, SecondVoiceOctave(c.octaves));
        if (!c.keyFollow) host.Set(kKeyFollow, 0.0);
        if (c.on) host.Set(kSecondVoiceOn, 1.0);
        const std::vector<float> out = host.Render(voice, voice, {512})[0];
        const std::string what = std::string(c.on ? "on" : "off") + (c.keyFollow ? ", key follow, " : ", ") +
                                 std::to_string(c.semitones) + " semitones, " + std::to_string(c.octaves) + " octaves";
        for (const char* slot : {"Harmonizer 2", "Mixer 1"})
            EXPECT_EQ(Slot(host.Product(), slot).GetEnabled().Get(), c.on) << slot << ", " << what;
        EXPECT_EQ(Slot(host.Product(), "Unison 1").GetEnabled().Get(), c.on && c.keyFollow) << what;
        const int interval = c.semitones + 12 * c.octaves;
        const double second = main * std::exp2(interval / 12.0);
        const std::vector<Peak> peaks =
            PeaksNear(out, size_t(1.25 * kRate), size_t(2.5 * kRate), {main, second, second / 2.0});
        ASSERT_EQ(peaks.size(), 3u) << "the scipy script failed";
        std::printf("Second voice %-40s main %8.3f Hz %6.1f dB, second %8.3f Hz %6.1f dB, %+9.2f cents, centre "
                    "%+9.2f cents\n",
                    what.c_str(), peaks[0].hz, peaks[0].db, peaks[1].hz, peaks[1].db,
                    peaks[1].hz > 0.0 ? CentsBetween(peaks[1].hz, peaks[0].hz) : 0.0,
                    peaks[1].centre > 0.0 ? CentsBetween(peaks[1].centre, peaks[0].hz) : 0.0);
        ASSERT_GT(peaks[0].db, -40.0) << what << ": the main voice is there";
        EXPECT_NEAR(CentsBetween(peaks[0].hz, main), 0.0, 5.0) << what;
        if (!c.on)
        {
            EXPECT_LT(peaks[1].db, peaks[0].db - 40.0) << what;
            continue;
        }
        ASSERT_GT(peaks[1].db, peaks[0].db - 20.0) << what << ": the second voice is there";
        if (c.keyFollow)
            EXPECT_NEAR(CentsBetween(peaks[1].centre, peaks[0].hz), 100.0 * interval, 10.0) << what;
        else
            EXPECT_NEAR(CentsBetween(peaks[1].hz, peaks[0].hz), 100.0 * interval, 5.0) << what;
        // A voice an octave lower than asked has a harmonic where the asked one would sound: its
        // fundamental, an octave below, must be missing.
        EXPECT_LT(peaks[2].db, peaks[1].db - 25.0) << what << ": a fundamental an octave below the second voice";
    }
}

// The delay of the output's loudness against the input's: both envelopes (Hilbert magnitude,
// zero-phase low-pass at 40 Hz) are cross-correlated from 0.5 s on, and the peak lag is refined
// by a parabola. A pitch shift moves the carrier but not the envelope, and the frames' symmetric
// smearing does not move the peak.
const char* const kEnvelopeDelay = R"PY(
import sys
import numpy as np
from scipy.signal import hilbert, butter, sosfiltfilt
lines = sys.stdin.read().strip().split('\n')
fs = float(lines[0])
x, y = (np.array([float(v) for v in line.split()]) for line in lines[1:3])
sos = butter(4, 40.0, fs=fs, output='sos')
def envelope(s):
    e = sosfiltfilt(sos, np.abs(hilbert(s)))[int(0.5 * fs):]
    return e - np.mean(e)
ex, ey = envelope(x), envelope(y)
n = len(ex)
c = np.fft.irfft(np.fft.rfft(ey, 2 * n) * np.conj(np.fft.rfft(ex, 2 * n)), 2 * n)
top = int(0.25 * fs)
k = int(np.argmax(c[:top]))
a, b, d = c[k - 1], c[k], c[k + 1]
print(k + 0.5 * (a - d) / (a - 2.0 * b + d), b / np.sqrt(np.sum(ex * ex) * np.sum(ey * ey)))
)PY";

// The vowel under a loudness that wanders at a few hertz: exp of a sum of slow sines, a pattern
// that does not repeat within the lags searched.
std::vector<float> WanderingVowel(double seconds)
{
    std::vector<float> v = Vowel(seconds);
    const double hz[] = {2.3, 3.7, 5.9, 8.3, 12.1}, phase[] = {0.4, 2.1, 4.0, 1.3, 5.2};
    for (size_t i = 0; i < v.size(); ++i)
    {
        double sum = 0.0;
        for (int k = 0; k < 5; ++k) sum += std::sin(2.0 * M_PI * hz[k] * double(i) / kRate + phase[k]);
        v[i] = float(v[i] * std::exp(0.45 * sum) / 3.0);
    }
    return v;
}

// The latency the host reads is the delay the output shows: at the defaults (the first harmonizer
// transposing by +2), at the ends of "Transpose", and with the second voice mixed in (its
// harmonizer and, with "Key follow" on, the unison add their frames; the main row waits for
// them). Two voices at different pitches beat in the envelope of their sum, so each row of the
// mixer is also measured alone (its input soloed). The unison's voices are delayed against each
// other on purpose (its "Delay" panel), so its row is measured with "Key follow" off. The bank "0"
// bypasses the first harmonizer, whose exact latency clicks show elsewhere: that row shows how
// close the measure comes (within a few samples; a frame's hop is 512).
TEST(ProductVoices, ReportedLatencyIsTheMeasuredDelay)
{
    struct Setting
    {
        const char* name;
        std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes;
        const char* solo;  // a mixer input heard alone, or none
    } settings[] = {
        {"defaults", {}, nullptr},
        {"transpose 0", {{kTranspose, Semitones(0)}}, nullptr},
        {"transpose -12", {{kTranspose, Semitones(-12)}}, nullptr},
        {"transpose +12", {{kTranspose, Semitones(12)}}, nullptr},
        {"second voice on, main row", {{kSecondVoiceOn, 1.0}}, "Mixer 1 - Input 1 - Solo"},
        {"second voice on, key follow off", {{kKeyFollow, 0.0}, {kSecondVoiceOn, 1.0}}, nullptr},
        {"second voice +4, key follow off, main row",
         {{kKeyFollow, 0.0}, {kSecondVoiceOn, 1.0}, {kSecondVoiceTranspose, Semitones(4)}},
         "Mixer 1 - Input 1 - Solo"},
        {"second voice +4, key follow off, second row",
         {{kKeyFollow, 0.0}, {kSecondVoiceOn, 1.0}, {kSecondVoiceTranspose, Semitones(4)}},
         "Mixer 1 - Input 2 - Solo"},
        {"transpose -12, second voice -5, key follow off, second row",
         {{kKeyFollow, 0.0},
          {kSecondVoiceOn, 1.0},
          {kTranspose, Semitones(-12)},
          {kSecondVoiceTranspose, Semitones(-5)}},
         "Mixer 1 - Input 2 - Solo"},
    };
    const std::vector<float> voice = WanderingVowel(3.0);
    for (const Setting& s : settings)
    {
        ProductHost host;
        for (const auto& [id, value] : s.changes) host.Set(id, value);
        if (s.solo)
        {
            YParameterBase* solo = Row(host.Product(), s.solo);
            ASSERT_NE(solo, nullptr) << s.solo;
            solo->SetNormalized(1.0);
        }
        const std::vector<float> out = host.Render(voice, voice, {512})[0];
        const int32_t reported = host.Latency();
        std::ostringstream input;
        input << kRate << '\n' << Numbers(voice, 0, voice.size()) << '\n' << Numbers(out, 0, out.size()) << '\n';
        const PythonResult r = RunPython(kEnvelopeDelay, input.str());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<std::vector<double>> rows = ParseRows(r.out);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 2u);
        std::printf("Latency, %-58s reported %5d, measured %8.1f samples (envelope correlation %.3f)\n", s.name,
                    reported, rows[0][0], rows[0][1]);
        EXPECT_GT(rows[0][1], 0.9) << s.name;
        EXPECT_NEAR(rows[0][0], double(reported), 16.0) << s.name;
    }
}
}  // namespace ProductVoicesTest
