#!/usr/bin/env python3
"""The dynamics module's static curve of one compressing processor away from its knee, written from
its description: the identity below the threshold and 1/ratio dB per input dB above it up to
0 dB input, the curve's breakpoints joined in the shape mode's domain (0 amplitudes, 1 square
roots of the amplitudes, 2 decibels). One "mode threshold_db ratio level_db" a line (levels as
the detector measures them, RMS); answers the output level in dB."""
import sys
import numpy as np

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    mode, t, r, x = int(f[0]), float(f[1]), float(f[2]), float(f[3])
    if x <= t:
        print("%.9g" % x)
        continue
    top = t + (0.0 - t) * (0.0 if r >= 1e300 else 1.0 / r)
    forward = [lambda d: 10 ** (d / 20), lambda d: 10 ** (d / 40), lambda d: d][mode]
    back = [lambda v: 20 * np.log10(v), lambda v: 40 * np.log10(v), lambda v: v][mode]
    x0, y0, x1, y1, u = forward(t), forward(t), forward(0.0), forward(top), forward(x)
    print("%.9g" % back(y0 + (u - x0) / (x1 - x0) * (y1 - y0)))
