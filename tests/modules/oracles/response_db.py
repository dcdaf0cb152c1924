#!/usr/bin/env python3
"""The magnitude response of an impulse response (float32 file; scipy's FFT) in dB over a band:
arguments file rate low high; answers "min max"."""
import sys
import numpy as np
from scipy import fft

h = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
rate, low, high = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
spectrum = fft.rfft(h)
f = fft.rfftfreq(len(h), 1.0 / rate)
band = (f >= low) & (f <= high)
m = 20 * np.log10(np.abs(spectrum[band]))
print("%.6f %.6f" % (m.min(), m.max()))
