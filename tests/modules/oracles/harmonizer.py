#!/usr/bin/env python3
"""The harmonizer's models, written from its description. The first argument names the model:

lag IN OUT MAXLAG [envelope]
    the lag (samples, 0 .. MAXLAG) at which the cross-correlation of two float32 files peaks;
    with "envelope", of their energy envelopes (squares averaged over 64 samples), which a
    phase vocoder keeps in time even where it does not keep the waveform's phase.
gain FS START TARGET VOICES COUNT
    the output of VOICES unit voices at the normalisation gain that starts at START and steps by
    1/FS per sample towards TARGET without passing it: COUNT samples, one a line.
adsr IN FS DELAY ATTACK DECAY SUSTAIN RELEASE ON OFF WINDOW
    the windowed RMS levels (WINDOW samples each, one a line) of the input (float32) delayed by
    DELAY samples and shaped by a linear ADSR envelope (times in seconds) whose note starts at
    sample ON and is released at sample OFF; the release falls from the level reached.
"""
import sys
import numpy as np


def lag(args):
    x = np.fromfile(args[0], dtype=np.float32).astype(np.float64)
    y = np.fromfile(args[1], dtype=np.float32).astype(np.float64)
    maxlag = int(args[2])
    if len(args) > 3 and args[3] == "envelope":
        kernel = np.ones(64) / 64.0
        x = np.convolve(x * x, kernel, mode="same")
        y = np.convolve(y * y, kernel, mode="same")
        x -= x.mean()
        y -= y.mean()
    n = min(len(x), len(y))
    best, at = -np.inf, 0
    for k in range(0, maxlag + 1):
        c = np.dot(x[: n - k], y[k:n])
        if c > best:
            best, at = c, k
    print(at)


def gain(args):
    fs, t, target, voices, count = float(args[0]), float(args[1]), float(args[2]), int(args[3]), int(args[4])
    step = 0.0 if abs(t - target) < 1e-10 else (1.0 / fs if target > t else -1.0 / fs)
    out = []
    for _ in range(count):
        out.append(voices * t)
        t += step
        t = min(t, target) if step > 0 else max(t, target)
    print("\n".join("%.9g" % v for v in out))


def adsr(args):
    x = np.fromfile(args[0], dtype=np.float32).astype(np.float64)
    fs, delay, attack, decay, sustain, release = (float(a) for a in args[1:7])
    on, off, window = int(args[7]), int(args[8]), int(args[9])
    n = len(x)
    env = np.zeros(n)
    a, d, r = attack * fs, decay * fs, release * fs
    level = 0.0
    for i in range(on, n):
        p = i - on
        if i < off:
            if p < a:
                level = p / a
            elif p < a + d:
                level = 1.0 - (1.0 - sustain) * (p - a) / d
            else:
                level = sustain
            env[i] = level
        else:
            if i == off:
                start = level
            q = i - off
            env[i] = max(start * (1.0 - q / r), 0.0)
    shifted = np.zeros(n)
    k = int(delay)
    shifted[k:] = x[: n - k]
    y = shifted * env
    levels = [np.sqrt(np.mean(y[w : w + window] ** 2)) for w in range(0, n - window + 1, window)]
    print("\n".join("%.9g" % v for v in levels))


{"lag": lag, "gain": gain, "adsr": adsr}[sys.argv[1]](sys.argv[2:])
