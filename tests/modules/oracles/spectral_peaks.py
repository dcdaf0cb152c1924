#!/usr/bin/env python3
"""Spectral peaks of a float32 signal: arguments file rate low high floor_db. The spectrum is
scipy's periodogram with a Hann window over the whole file; the peaks (scipy.signal.find_peaks)
between low and high hertz that stand within floor_db decibels of the largest one there are
answered one per line as "frequency level_db", the frequency refined by a parabola through the
log magnitudes of the peak bin and its neighbours, the level relative to the largest peak."""
import sys
import numpy as np
from scipy import signal

x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
rate, low, high, floor_db = (float(a) for a in sys.argv[2:6])
f, p = signal.periodogram(x, fs=rate, window="hann", scaling="spectrum")
db = 10.0 * np.log10(np.maximum(p, 1e-30))
band = np.where((f >= low) & (f <= high))[0]
top = db[band].max()
found, _ = signal.find_peaks(db, height=top - floor_db)
step = f[1] - f[0]
for i in found:
    if f[i] < low or f[i] > high or i < 1 or i + 1 >= len(db):
        continue
    a, b, c = db[i - 1], db[i], db[i + 1]
    d = a - 2 * b + c
    shift = 0.5 * (a - c) / d if d != 0 else 0.0
    print("%.6f %.3f" % (f[i] + shift * step, b - top))
