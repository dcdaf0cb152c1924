#!/usr/bin/env python3
"""Harmonic amplitudes of a float32 signal (scipy's periodogram with a flat-top window):
arguments file rate fundamental count; answers the amplitudes of harmonics 1 .. count (linear
peak) on one line."""
import sys
import numpy as np
from scipy import signal

x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
rate, f0, count = float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
f, p = signal.periodogram(x, fs=rate, window="flattop", scaling="spectrum")
amps = []
for k in range(1, count + 1):
    i = int(round(k * f0 * len(x) / rate))
    amps.append(np.sqrt(2 * p[max(i - 3, 0):i + 4].max()))
print(" ".join("%.9g" % a for a in amps))
