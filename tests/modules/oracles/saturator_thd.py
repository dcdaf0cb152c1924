#!/usr/bin/env python3
"""THD of the saturator's output against the model of its curve "Soft 1" without a threshold,
written from the waveshaper's description: y = sin(pi/2 u) for |u| <= 1 and the curve's full
scale beyond (u = gain x). Arguments: output file (float32), rate, f0, amplitude of the input
sine, gain; answers "measured model" THD in dB (scipy periodogram, harmonics 2 to 15)."""
import sys
import numpy as np
from scipy import signal


def thd_db(x, rate, f0):
    f, p = signal.periodogram(x, fs=rate, window="flattop", scaling="spectrum")
    def amp(k):
        i = int(round(k * f0 * len(x) / rate))
        return np.sqrt(2 * p[max(i - 3, 0):i + 4].max())
    h1 = amp(1)
    rest = np.sqrt(sum(amp(k) ** 2 for k in range(2, 16) if k * f0 < rate / 2))
    return 20 * np.log10(rest / h1)


y = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
rate, f0, a, g = map(float, sys.argv[2:6])
t = np.arange(len(y)) / rate
u = np.clip(g * a * np.sin(2 * np.pi * f0 * t), -1, 1)
model = np.sin(np.pi / 2 * u)
print("%.6f %.6f" % (thd_db(y, rate, f0), thd_db(model, rate, f0)))
