#!/usr/bin/env python3
"""The magnitude of the transfer from one float32 signal to another (scipy: cross spectral
density over the input's power), in dB over a frequency band: arguments input output rate low
high; answers "min max" of the magnitude there."""
import sys
import numpy as np
from scipy import signal

x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
y = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
rate, low, high = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
f, pxy = signal.csd(x, y, fs=rate, nperseg=8192)
_, pxx = signal.welch(x, fs=rate, nperseg=8192)
band = (f >= low) & (f <= high)
h = 20 * np.log10(np.abs(pxy[band]) / pxx[band])
print("%.6f %.6f" % (h.min(), h.max()))
