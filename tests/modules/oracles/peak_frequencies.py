#!/usr/bin/env python3
"""Frequencies and levels of spectral peaks of a float32 signal: arguments file rate, then the
approximate frequencies to look near (within 2 %); answers one line per frequency with the peak's
frequency (Hz, Blackman-Harris window, zero-padded FFT, parabolic interpolation of the log
magnitude) and its level (dB relative to a full-scale sine)."""
import sys
import numpy as np
from scipy import signal

x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
rate = float(sys.argv[2])
w = signal.windows.blackmanharris(len(x))
size = 1 << int(np.ceil(np.log2(len(x) * 8)))
spectrum = np.abs(np.fft.rfft(x * w, size)) * 2.0 / w.sum()
bins = np.fft.rfftfreq(size, 1.0 / rate)
for f in (float(v) for v in sys.argv[3:]):
    near = np.where((bins > f * 0.98) & (bins < f * 1.02))[0]
    i = near[np.argmax(spectrum[near])]
    a, b, c = np.log(spectrum[i - 1:i + 2] + 1e-300)
    shift = 0.5 * (a - c) / (a - 2.0 * b + c)
    level = np.exp(b - 0.25 * (a - c) * shift)
    print("%.6f %.4f" % (bins[i] + shift * (bins[1] - bins[0]), 20.0 * np.log10(level + 1e-300)))
